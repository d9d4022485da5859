#pragma once

// Enveloped XML signatures of the national fiscal layouts (C14N 1.0, enveloped transform,
// SHA-1, RSA-SHA1, the signer's certificate in KeyInfo), made and checked with xmlsec on the
// document's text: only the Signature element is written back, every other byte stays as it was.

#include <initializer_list>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/crypto/TCertificadoA1.h"

class TAssinaturaXml
{
public:
    struct Verificacao
    {
        bool valida = false;
        QString mensagem;                    // why not, in Portuguese; empty when valid
        QByteArray certificadoDer;           // the certificate of KeyInfo that signed
        TCertificadoA1::Titular assinante;   // its holder and CNPJ/CPF
    };

    // Fills the empty Signature skeleton at bytes [inicio, fim) of the UTF-8 document and returns
    // the document with that range replaced by the signed Signature. Elements are identified by the
    // attribute atributoId (registered as an XML ID by hand, the layout has no DTD). KeyInfo gets
    // exactly one X509Certificate, the signer's; Base64 values are not wrapped.
    // Raises CryptoError (Assinatura) with the reason.
    [[nodiscard]] static QByteArray assinar(const QByteArray& documento, qsizetype inicio, qsizetype fim,
                                            const TCertificadoA1& certificado,
                                            const QString& atributoId = QStringLiteral("Id"));

    // The Signature element, as `assinar` writes it, for a reference to URI "#" + id whose
    // Canonical XML 1.0 form the caller already has (the pieces are digested in order): no text
    // is parsed. For a Signature whose ancestors declare no namespace prefix and carry no xml:
    // attribute, so that SignedInfo's canonical form depends on nothing around it; id and
    // idSignature hold letters, digits, "-", "_" and "." only. idSignature, when given, becomes
    // the Signature's Id. Raises CryptoError (Assinatura) with the reason.
    [[nodiscard]] static QByteArray assinarCanonico(std::initializer_list<QByteArrayView> canonico, const QString& id,
                                                    const TCertificadoA1& certificado,
                                                    const QString& idSignature = {});

    // Checks the Signature that is a sibling of the first element named elementoAssinado. Only the
    // layout's algorithms and one same-document Reference to that element's Id are accepted; the
    // key is the KeyInfo certificate's, without a chain check (an integrity check: assinante tells
    // who signed); nothing is fetched.
    [[nodiscard]] static Verificacao verificar(const QByteArray& documento, const QString& elementoAssinado,
                                               const QString& atributoId = QStringLiteral("Id"));
};
