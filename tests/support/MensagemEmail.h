#pragma once

// E-mail seen by an implementation that is not ours: Python's e-mail parser reads a stored
// message (tests/support/ler_mensagem.py), and python3-aiosmtpd receives one
// (tests/support/aiosmtpd_servidor.py, started on 127.0.0.1 as a child process of the test and
// stopped by its process id).

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QProcess;
class TestPki;

struct MensagemLida
{
    struct Anexo
    {
        QString nome;
        QString tipo;
        QByteArray dados;
    };
    QString subject, from, to, cc, bcc, replyTo, date, plain, html;
    QList<Anexo> anexos;
    int defeitos = -1; // the parser's defect count; -1 when the parser did not run
    QString erro;      // why it did not run
};

// The message as Python's parser reads it.
[[nodiscard]] MensagemLida lerMensagemEmail(const QByteArray& mensagem);

class AiosmtpdServer
{
public:
    // Starts the server with the test PKI's server certificate and the one account.
    AiosmtpdServer(TestPki& pki, const QString& usuario, const QString& senha);
    ~AiosmtpdServer();
    AiosmtpdServer(const AiosmtpdServer&) = delete;
    AiosmtpdServer& operator=(const AiosmtpdServer&) = delete;

    // 0 when it did not start (see erro()).
    [[nodiscard]] quint16 port() const { return FPorta; }
    [[nodiscard]] const QString& erro() const { return FErro; }
    // The stored messages, in order of arrival, as received.
    [[nodiscard]] QList<QByteArray> mensagens() const;
    // The envelope of message n (from 1): sender, then the recipients.
    [[nodiscard]] QStringList envelope(int n) const;

private:
    QTemporaryDir FPasta;
    std::unique_ptr<QProcess> FProcesso;
    quint16 FPorta = 0;
    QString FErro;
};
