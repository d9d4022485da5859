#include "MensagemEmail.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

#include "ExternalTool.h"
#include "TestPki.h"

namespace {

// Debian's interpreter, where python3-aiosmtpd is installed, whatever python3 the PATH names.
const QString Python = QStringLiteral("/usr/bin/python3");

QString script(const char* nome)
{
    return QStringLiteral(ZAVO_SOURCE_DIR "/tests/support/") + QString::fromLatin1(nome);
}

} // namespace

MensagemLida lerMensagemEmail(const QByteArray& mensagem)
{
    MensagemLida lida;
    QTemporaryFile arquivo;
    if (!arquivo.open() || arquivo.write(mensagem) != mensagem.size() || !arquivo.flush()) {
        lida.erro = QStringLiteral("não foi possível gravar a mensagem");
        return lida;
    }
    const ToolResult r = runTool(Python, {script("ler_mensagem.py"), arquivo.fileName()});
    if (!r.ok()) {
        lida.erro = QString::fromUtf8(r.errors);
        return lida;
    }
    const QJsonObject o = QJsonDocument::fromJson(r.output).object();
    lida.subject = o.value(u"subject").toString();
    lida.from = o.value(u"from").toString();
    lida.to = o.value(u"to").toString();
    lida.cc = o.value(u"cc").toString();
    lida.bcc = o.value(u"bcc").toString();
    lida.replyTo = o.value(u"reply_to").toString();
    lida.date = o.value(u"date").toString();
    lida.plain = o.value(u"plain").toString();
    lida.html = o.value(u"html").toString();
    lida.defeitos = o.value(u"defects").toInt();
    for (const QJsonValue& v : o.value(u"attachments").toArray()) {
        const QJsonObject a = v.toObject();
        lida.anexos << MensagemLida::Anexo{a.value(u"name").toString(), a.value(u"type").toString(),
                                           QByteArray::fromBase64(a.value(u"data").toString().toLatin1())};
    }
    return lida;
}

AiosmtpdServer::AiosmtpdServer(TestPki& pki, const QString& usuario, const QString& senha)
    : FProcesso(std::make_unique<QProcess>())
{
    const TestPki::ParPem par = pki.servidor();
    FProcesso->setProcessChannelMode(QProcess::SeparateChannels);
    FProcesso->start(Python, {script("aiosmtpd_servidor.py"), FPasta.path(), par.certificado, par.chave, usuario, senha});
    if (!FProcesso->waitForStarted(30000)) {
        FErro = QStringLiteral("python3 não iniciou: ") + FProcesso->errorString();
        return;
    }
    // The first line says where it listens; it comes once the socket accepts connections.
    QByteArray linha;
    while (!linha.contains('\n')) {
        if (!FProcesso->waitForReadyRead(30000)) {
            FErro = QStringLiteral("aiosmtpd não respondeu: ") + QString::fromUtf8(FProcesso->readAllStandardError());
            return;
        }
        linha += FProcesso->readAllStandardOutput();
    }
    if (linha.startsWith("PORT "))
        FPorta = static_cast<quint16>(linha.mid(5).trimmed().toUInt());
    if (FPorta == 0)
        FErro = QStringLiteral("resposta inesperada do aiosmtpd: ") + QString::fromUtf8(linha);
}

AiosmtpdServer::~AiosmtpdServer()
{
    if (FProcesso->state() != QProcess::NotRunning) {
        // Our own child only, by its process id.
        FProcesso->kill();
        FProcesso->waitForFinished(30000);
    }
}

QList<QByteArray> AiosmtpdServer::mensagens() const
{
    QList<QByteArray> lista;
    for (int n = 1;; ++n) {
        QFile f(FPasta.filePath(QStringLiteral("%1.eml").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return lista;
        lista << f.readAll();
    }
}

QStringList AiosmtpdServer::envelope(int n) const
{
    QFile f(FPasta.filePath(QStringLiteral("%1.env").arg(n)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
