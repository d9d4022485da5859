// Saves the X screen (or one window, by its id) as a PNG: zavo_grab <file.png> [window id]
#include <QApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const WId janela = argc > 2 ? static_cast<WId>(QString::fromLocal8Bit(argv[2]).toULongLong(nullptr, 0)) : 0;
    const QPixmap imagem = QGuiApplication::primaryScreen()->grabWindow(janela);
    return imagem.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
