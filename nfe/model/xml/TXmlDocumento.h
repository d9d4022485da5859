#pragma once

// An owning XML document over libxml2, shared by the fiscal XML writer, reader and signer. The
// writer creates elements, appends them in call order and serialises the tree to UTF-8 text;
// the reader and the signer parse text into one.
//
// Serialised text has no XML declaration and no indentation, empty elements are written as a
// start and an end tag, and characters outside ASCII are UTF-8 bytes, never character references.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "nfe/model/xml/TXmlElemento.h"

struct _xmlDoc;
struct _xmlNs;

class TXmlDocumento
{
public:
    TXmlDocumento();
    ~TXmlDocumento();
    TXmlDocumento(TXmlDocumento&& outro) noexcept;
    TXmlDocumento& operator=(TXmlDocumento&& outro) noexcept;
    TXmlDocumento(const TXmlDocumento&) = delete;
    TXmlDocumento& operator=(const TXmlDocumento&) = delete;

    // Parses XML text (UTF-8 unless its declaration names another encoding) without network
    // access, DTD loading or entity substitution; character references and the five predefined
    // entities still resolve. A DOCTYPE is refused as soon as the parser meets it, so no entity
    // declaration is ever read. Parser messages stay in this parse's own context (nothing reaches
    // stderr). Raises EFisXmlException with the parser's message, or "Documento XML com DTD não é
    // aceito." for a DOCTYPE.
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
                                             bool declarar = false);

    [[nodiscard]] TXmlElemento Raiz() const;
    // Makes an element created here the root (replacing any earlier root).
    void DefinirRaiz(TXmlElemento raiz);

    // A copy of the root of XML text (read as Carregar reads it), owned by this document and not
    // yet attached; nothing when the text does not parse.
    [[nodiscard]] TXmlElemento ImportarElemento(const QByteArray& xml);
    // One element of a document and its subtree as text that stands alone: the namespace
    // declarations in scope from its ancestors are carried onto the element.
    [[nodiscard]] static QByteArray XmlElemento(const TXmlElemento& elemento);

    // The tree from the root as UTF-8 text; empty when there is no root.
    [[nodiscard]] QByteArray Xml() const;
    [[nodiscard]] QString XmlTexto() const { return QString::fromUtf8(Xml()); }

    [[nodiscard]] _xmlDoc* doc() const { return FDoc; }

private:
    explicit TXmlDocumento(_xmlDoc* doc);
    void Liberar();

    _xmlDoc* FDoc = nullptr;
    // Elements made by CriarElemento: those never attached are freed with the document.
    std::vector<TXmlElemento> FCriados;
    // Namespaces of elements created without their own declaration, until an ancestor's
    // declaration takes their place; owned here.
    QHash<QString, _xmlNs*> FNamespacesSoltos;
};
