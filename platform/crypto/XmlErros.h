#pragma once

// Collects libxml2's and xmlsec's messages while it lives (parsing, schema compilation, validation), on the
// calling thread, and restores the previous handler afterwards. Used inside platform/crypto.

#include <QString>
#include <QStringList>

#include <libxml/xmlerror.h>

class XmlErros
{
public:
    XmlErros();
    ~XmlErros();
    XmlErros(const XmlErros&) = delete;
    XmlErros& operator=(const XmlErros&) = delete;

    [[nodiscard]] const QStringList& mensagens() const { return FMensagens; }
    // The messages joined by CR LF.
    [[nodiscard]] QString texto() const;

    void adicionar(const QString& mensagem) { FMensagens.append(mensagem); }

private:
    QStringList FMensagens;
    void* FContextoAnterior = nullptr;
    xmlStructuredErrorFunc FFuncaoAnterior = nullptr;
    XmlErros* FColetorAnterior = nullptr;
};
