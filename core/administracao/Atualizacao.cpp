/*
 * These are the update check's helpers. config.ini values are read under [PARAMETROS], and a
 * failed read is logged and becomes an empty string. The descriptor is downloaded over HTTPS into
 * a file written atomically, then read back as trimmed lines, and version strings are compared
 * part by part. A function-local static can override the program folder, and both
 * CaminhoAtualizador and IniciarAtualizador build on PastaPrograma, so an override set by
 * DefinirPastaPrograma moves where the updater is looked for and started.
 */
#include "core/administracao/Atualizacao.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStringDecoder>

#include "core/TUtilitarios.h"
#include "platform/ini/IniFile.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/net/TClienteHttps.h"
#include "platform/paths/DataRoot.h"

namespace {

const QString Parametros = QStringLiteral("PARAMETROS");
// The descriptor is a few bytes: a server that does not answer soon is not answering.
constexpr int TempoLimiteMs = 15000;

QString& PastaDefinida()
{
    // Empty means the executable's own folder; it is shared by PastaPrograma and
    // DefinirPastaPrograma.
    static QString pasta;
    return pasta;
}

QString LerConfig(const QString& AChave)
{
    try {
        // The file is opened anew on every call, so an edited config.ini counts at once; any
        // exception gives an empty value.
        return IniFile(DataRoot::path(QStringLiteral("config.ini"))).readString(Parametros, AChave, QString()).trimmed();
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Atualização: leitura de config.ini"));
        return {};
    }
}

bool EnderecoHttps(const QString& AEndereco)
{
    return AEndereco.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

// Blanks and control characters at both ends.
QString Aparar(const QString& ATexto)
{
    qsizetype inicio = 0;
    qsizetype fim = ATexto.size();
    // Every code unit at or below the space, tabs and CR included, counts as blank: " \t1.2.3 "
    // becomes "1.2.3".
    while (inicio < fim && ATexto.at(inicio).unicode() <= u' ')
        ++inicio;
    while (fim > inicio && ATexto.at(fim - 1).unicode() <= u' ')
        --fim;
    return ATexto.mid(inicio, fim - inicio);
}

} // namespace

bool BaixarArquivo(const QString& AEndereco, const QString& AArquivo)
{
    try {
        // The old file goes before anything else, so a failed download leaves no stale descriptor;
        // a file that cannot be removed ends the call with false.
        if (QFile::exists(AArquivo) && !QFile::remove(AArquivo))
            return false;
        if (!EnderecoHttps(AEndereco))
            return false;
        TClienteHttps::Opcoes opcoes;
        opcoes.tempoLimiteMs = TempoLimiteMs;
        opcoes.arquivoCa = LerConfig(QStringLiteral("ArquivoCAAtualizacao"));
        const TClienteHttps::Resposta resposta = TClienteHttps::get(AEndereco, opcoes);
        // A failed exchange yields a non-empty description from falha(), and a blank body is
        // refused as well; either way no file is written.
        if (!resposta.falha(AEndereco).isEmpty() || resposta.corpo.trimmed().isEmpty())
            return false;
        // QSaveFile writes to a temporary file that only commit() renames into place, so a short
        // write leaves no partial descriptor.
        QSaveFile arquivo(AArquivo);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(resposta.corpo) != resposta.corpo.size())
            return false;
        return arquivo.commit();
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Atualização: download do descritor"));
        return false;
    }
}

QString ObterVersaoArquivo(const QString& AArquivo)
{
    const QStringList partes = TUtilitarios::GetVersao(AArquivo).split(u'.');
    if (partes.size() < 3)
        return QStringLiteral("5.0.0");
    return QStringList(partes.mid(0, 3)).join(u'.');
}

QString ObterVersaoAtual()
{
    const QString versao =
        TUtilitarios::GetVersao(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
    return versao.isEmpty() ? QStringLiteral("6.0.1.0") : versao;
}

bool VersaoMaisNova(const QString& A, const QString& B)
{
    const QStringList a = A.split(u'.');
    const QStringList b = B.split(u'.');
    // Only A's parts drive the loop, and a non-numeric part reads as 0. "1.2.3" against "1.2" is
    // newer at index 2 because B has run out, while "1.2" against "1.2.3" ends the loop and
    // returns false.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (i >= b.size())
            return true;
        const qlonglong pa = a.at(i).trimmed().toLongLong();
        const qlonglong pb = b.at(i).trimmed().toLongLong();
        if (pa != pb)
            return pa > pb;
    }
    return false;
}

QString EnderecoAtualizacao()
{
    return LerConfig(QStringLiteral("EnderecoAtualizacao"));
}

QString ArquivoVersaoAtualizacao()
{
    return DataRoot::path(QStringLiteral("config_temp.dat"));
}

QStringList LerLinhasDescritor(const QString& AArquivo)
{
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray dados = arquivo.readAll();
    // encodingForData recognizes a byte-order mark; without one the bytes are decoded as UTF-8,
    // and a leading U+FEFF left in the text is dropped.
    const auto assinatura = QStringConverter::encodingForData(dados);
    QStringDecoder decodificador(assinatura.value_or(QStringConverter::Utf8));
    QString texto = decodificador(dados);
    if (!texto.isEmpty() && texto.front() == QChar(0xFEFF))
        texto.remove(0, 1);
    // CRLF is replaced first so it yields one break, not two; a lone CR then also ends a line.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList linhas = texto.split(u'\n');
    // A final line break ends the last line; it opens no empty one.
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    for (QString& linha : linhas)
        linha = Aparar(linha);
    return linhas;
}

QString PastaPrograma()
{
    if (!PastaDefinida().isEmpty())
        return PastaDefinida();
    return (QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString()) + QLatin1Char('/');
}

void DefinirPastaPrograma(const QString& APasta)
{
    // A separator is appended so file names can be concatenated directly: "/opt/app" becomes
    // "/opt/app/".
    PastaDefinida() = APasta.isEmpty() || APasta.endsWith(u'/') ? APasta : APasta + QLatin1Char('/');
}

QString CaminhoAtualizador()
{
    return PastaPrograma() + QStringLiteral("Updater");
}

void IniciarAtualizador(const QString& AEnderecoPacote)
{
    // The updater fetches and installs the package: it gets only an address it can verify.
    if (!EnderecoHttps(AEnderecoPacote))
        throw PlatformError(QStringLiteral("o endereço do pacote não usa HTTPS"));
    // Its result is not waited for: the program ends right after it started, and only then.
    if (!QProcess::startDetached(CaminhoAtualizador(), {AEnderecoPacote}, PastaPrograma()))
        throw PlatformError(QStringLiteral("não foi possível iniciar o atualizador %1").arg(CaminhoAtualizador()));
}
