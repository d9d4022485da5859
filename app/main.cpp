#include <clocale>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "platform/paths/DataRoot.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt sets the C library's locale from the environment; numbers in XML and SQL need "C".
    std::setlocale(LC_NUMERIC, "C");

    DataRoot::folder(QString());
    // Before any fiscal document is handled: event codes of NF-e read through the registry.
    RegistrarConversoresEventoNFe();

    QMainWindow janela;
    janela.setObjectName(QStringLiteral("frmPrincipal"));
    janela.setWindowTitle(QStringLiteral("Zavo"));
    auto* rotulo = new QLabel(QStringLiteral("Zavo %1").arg(QStringLiteral(ZAVO_VERSAO)), &janela);
    rotulo->setAlignment(Qt::AlignCenter);
    janela.setCentralWidget(rotulo);
    janela.resize(1024, 700);
    janela.show();
    return app.exec();
}
