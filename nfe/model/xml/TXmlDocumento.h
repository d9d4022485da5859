#pragma once

// An owning XML document, shared by the fiscal XML writer, reader and signer. The writer creates
// elements, appends them in call order and serialises the tree to UTF-8 text; the reader parses
// text into one (libxml2 parses, the tree is then our own).
//
// The tree lives in the document's arena: a writer that regenerates its document reuses the same
// memory, and names are converted to UTF-8 once for the document's life. Serialised text is
// byte for byte what libxml2 writes for the same tree: no XML declaration and no indentation,
// empty elements as a start and an end tag, characters outside ASCII as UTF-8 bytes in text
// (in attribute values, as character references unless the parsed text declared its encoding).

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "nfe/model/xml/TArenaXml.h"
#include "nfe/model/xml/TXmlElemento.h"

struct _xmlSAXHandler;

class TXmlDocumento
{
public:
    TXmlDocumento();
    ~TXmlDocumento();
    TXmlDocumento(TXmlDocumento&& outro) noexcept;
    TXmlDocumento& operator=(TXmlDocumento&& outro) noexcept;
    TXmlDocumento(const TXmlDocumento&) = delete;
    TXmlDocumento& operator=(const TXmlDocumento&) = delete;

    // Parses XML text (UTF-8 unless its declaration names UTF-16 or ISO-8859-1) without network
    // access, DTD loading or entity substitution; character references and the five predefined
    // entities. A DOCTYPE is refused when met: no entity declaration is read; text beyond the shape
    // limits or in another encoding (LimitesXml) before parsing. Parser messages stay in this
    // parse's own context (nothing reaches stderr). Raises EFisXmlException with the parser's or
    // the limits' message, or "Documento XML com DTD não é aceito." for a DOCTYPE.
    [[nodiscard]] static TXmlDocumento Carregar(const QByteArray& xml);
    // The same without raising: nothing on failure, with the reason in `erro` when given ("XML
    // inválido: " and the parser's message, or the DOCTYPE text).
    [[nodiscard]] static std::optional<TXmlDocumento> Ler(const QByteArray& xml, QString* erro = nullptr);

    // Drops the whole tree, the root and every element created so far.
    void Limpar();

    // A new element, not yet attached. With a namespace URI the element is in that namespace:
    // `declarar` puts the default-namespace declaration on it, otherwise it takes the declaration
    // of its ancestors once appended. An element in no namespace never gets an xmlns="".
    [[nodiscard]] TXmlElemento CriarElemento(const QString& nome, const QString& namespaceURI = {},
                                             bool declarar = false)
    {
        // The writer's elements take the first way, without a call.
        if (!declarar) {
            if (TNoXml* no = FArena->ElementoConhecido(nome, namespaceURI))
                return TXmlElemento(no);
        }
        return CriarElementoGeral(nome, namespaceURI, declarar);
    }

    [[nodiscard]] TXmlElemento Raiz() const;
    // Makes an element created here the root (replacing any earlier root).
    void DefinirRaiz(TXmlElemento raiz);

    // A copy of the root of XML text (read as Carregar reads it), owned by this document and not
    // yet attached; nothing when the text does not parse.
    [[nodiscard]] TXmlElemento ImportarElemento(const QByteArray& xml);
    // One element of a document and its subtree as text that stands alone: the namespace
    // declarations in scope from its ancestors that the subtree uses are carried onto the element.
    [[nodiscard]] static QByteArray XmlElemento(const TXmlElemento& elemento);

    // The tree from the root as UTF-8 text; empty when there is no root.
    [[nodiscard]] QByteArray Xml() const;
    [[nodiscard]] QString XmlTexto() const { return QString::fromUtf8(Xml()); }

    // Canonical XML 1.0 without comments of the element and its subtree, as a signature
    // reference to the element digests it (the namespace declarations in scope and the xml:
    // attributes of its ancestors carried onto it, attributes sorted, text escaped the canonical
    // way, CDATA as text).
    [[nodiscard]] static QByteArray Canonico(const TXmlElemento& elemento);

    // What an enveloped XML signature needs of the tree, from one serialisation, for the same
    // signature that the text signer makes of Xml(): the Signature goes as the last child of the
    // first element written `docElement` and refers, by its `atributoId` attribute, to the first
    // element written `infElement`. `ok` is false where this form does not cover the document (the
    // caller signs its text instead): either element missing, an Id that is empty, repeated in the
    // document or holds other than letters, digits, "-", "_" and ".", a signed element holding the
    // Signature's place, a namespace prefix or xml: attribute in scope of the Signature, another
    // `docElement` inside the first, or a character XML does not allow.
    // The signed element's canonical form (as Canonico gives it) is `inicioCanonico` followed by
    // texto[restoInicio, restoFim); the signed text is texto[0, removerInicio) +
    // texto[removerFim, insercao) + Signature + texto[insercao, end): a Signature (any prefix)
    // that was the last child, followed by blanks only, is dropped, and the new one goes just
    // before the end tag.
    struct TTextoParaAssinar
    {
        bool ok = false;
        QByteArray texto;
        QString id;
        TXmlElemento pai;      // the Signature's parent
        TXmlElemento anterior; // the Signature that is replaced, or nothing
        QByteArray inicioCanonico;
        qsizetype restoInicio = 0;
        qsizetype restoFim = 0;
        qsizetype removerInicio = 0;
        qsizetype removerFim = 0;
        qsizetype insercao = 0;
    };
    [[nodiscard]] TTextoParaAssinar TextoParaAssinar(const QString& docElement, const QString& infElement,
                                                     const QString& atributoId) const;

    // Drives a libxml2 SAX2 handler through the tree from the root (start and end of each
    // element with its namespaces and attributes, text and CDATA) as the parser would for the
    // serialised text, without serialising or parsing it: the schema validator plugs in there.
    void EmitirSax(_xmlSAXHandler* sax, void* contexto) const;

private:
    void Liberar();
    [[nodiscard]] TXmlElemento CriarElementoGeral(const QString& nome, const QString& namespaceURI, bool declarar);

    std::unique_ptr<TArenaXml> FArena;
    TNoXml* FRaiz = nullptr;
    // The parsed text declared its encoding: libxml2 then writes attribute values' characters
    // outside ASCII as they are instead of as character references.
    bool FCodificacaoDeclarada = false;
};
