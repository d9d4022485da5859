#pragma once

// HTTPS through libcurl: POST for the tax authorities' SOAP services, GET for the look-up services
// and the update check. Peer and host verification always on, TLS 1.2 or later, the client
// certificate and key handed to TLS in memory (never through a file), no redirects, no proxy from
// the environment. It returns what happened; the caller decides what is a failure.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class TCertificadoA1;

class TClienteHttps
{
public:
    enum class VersaoTls {
        Tls12OuMais, // 1.2 or 1.3
        SoTls12,     // exactly 1.2
        SoTls13,     // exactly 1.3
    };

    struct Opcoes
    {
        VersaoTls versao = VersaoTls::Tls12OuMais;
        int tempoLimiteMs = 5000;                    // bounds the connection and the whole exchange
        QString arquivoCa;                           // PEM file trusted besides the system store
        QString arquivoCaAdicional;                  // another, trusted besides both
        const TCertificadoA1* certificado = nullptr; // client certificate, or none
        QString proxyHost;
        QString proxyPorta;
        QString proxyUsuario;
        QString proxySenha;
    };

    struct Resposta
    {
        int codigoCurl = 0;         // libcurl's result; 0 when the exchange completed
        QString erro;               // libcurl's reason when codigoCurl is not 0
        bool tempoEsgotado = false; // the time limit ran out
        int status = 0;             // HTTP status of a completed exchange
        QByteArray corpo;           // reply body, empty when there was none

        // The failure in the words the program shows, empty for a completed 2xx exchange:
        // "Tempo limite de conexão esgotado: <url>", "Falha de comunicação com <url>: <reason>"
        // or "Erro HTTP <status> em <url>" (a redirect included).
        [[nodiscard]] QString falha(const QString& url) const;
    };

    // Sends corpo to an https URL with the given headers (name, value). A header with an empty
    // value removes one that libcurl would add. Never raises for transport failures.
    [[nodiscard]] static Resposta post(const QString& url, const QByteArray& corpo,
                                       const QList<QPair<QByteArray, QByteArray>>& cabecalhos, const Opcoes& opcoes);
    // Fetches an https URL with "Accept: application/json", under the same rules as post.
    // Never raises for transport failures.
    [[nodiscard]] static Resposta get(const QString& url, const Opcoes& opcoes);

private:
    // corpo nullptr: GET.
    static Resposta trocar(const QString& url, const QByteArray* corpo,
                           const QList<QPair<QByteArray, QByteArray>>& cabecalhos, const Opcoes& opcoes);
};
