#pragma once

// A handle to one element of a TXmlDocumento. The document owns the element; the handle is a plain
// pointer that may be null ("nothing"), so group writers can return an element or nothing and
// their caller appends whatever it got.

#include <string_view>

#include <QList>
#include <QString>

#include "nfe/model/xml/TArenaXml.h"
#include "nfe/model/xml/TNoXml.h"

class TXmlElemento
{
public:
    TXmlElemento() = default;
    explicit TXmlElemento(TNoXml* no) : FNo(no) {}

    [[nodiscard]] bool isNull() const { return FNo == nullptr; }
    explicit operator bool() const { return FNo != nullptr; }
    [[nodiscard]] TNoXml* no() const { return FNo; }
    friend bool operator==(const TXmlElemento&, const TXmlElemento&) = default;

    // Local name, without prefix.
    [[nodiscard]] QString Nome() const;
    // Namespace URI; empty for an element outside any namespace.
    [[nodiscard]] QString NamespaceURI() const;

    // Appends after the children appended before; an element that already had a parent leaves it,
    // one of another document is copied in, and an element never goes under itself. Appending
    // nothing adds nothing. An element created in a namespace without declaring it takes the
    // declaration in scope once its ancestors carry one.
    void AdicionarFilho(TXmlElemento filho)
    {
        // The writer's case, linked here: a new element of this document, loose, under an element
        // that keeps no text of its own; it cannot be an ancestor of that one when it has no
        // children or that one has no parent.
        TNoXml* no = filho.FNo;
        if (FNo != nullptr && no != nullptr && no->pai == nullptr && (no->primeiro == nullptr || FNo->pai == nullptr)
            && no != FNo
            && no->arena == FNo->arena && no->tipo == TTipoNoXml::Elemento && FNo->conteudo.data() == nullptr) {
            (FNo->ultimo != nullptr ? FNo->ultimo->proximo : FNo->primeiro) = no;
            FNo->ultimo = no;
            no->pai = FNo;
            no->proximo = nullptr;
            return;
        }
        AdicionarFilhoGeral(filho);
    }
    void AdicionarFilhos(const QList<TXmlElemento>& filhos);
    // Takes the element out of its parent; it stays in its document, loose.
    void RemoverDoPai();

    // Drops the namespace declarations of this element that repeat one its ancestors already
    // have in scope (same prefix, same URI), so an element imported from another document adds
    // no declaration of its own once appended.
    void RemoverNamespacesRedundantes();

    // Replaces the text content (child elements stay) with one text, escaped on output as XML
    // requires. Never markup: a text holding "<![CDATA[" is written as those characters.
    void DefinirTexto(const QString& texto);
    // The same with text that is already UTF-8 (the writer's field routine renders into UTF-8).
    void DefinirTextoUtf8(std::string_view texto)
    {
        // An element without children takes the text in place.
        if (FNo != nullptr && FNo->primeiro == nullptr) {
            FNo->conteudo = texto.empty() ? std::string_view() : FNo->arena->Copiar(texto);
            return;
        }
        DefinirTextoUtf8Geral(texto);
    }
    // Replaces the text content with a CDATA section holding `texto`; a "]]>" inside it is split over two
    // sections so the output stays well-formed.
    void DefinirCData(const QString& texto);
    // Adds an attribute after those added before (or replaces the value of one already there). A
    // "p:name" whose prefix is declared in scope is an attribute in that namespace.
    void DefinirAtributo(const QString& nome, const QString& valor);

    // The concatenated text and CDATA content of the element and its descendants.
    [[nodiscard]] QString Texto() const;
    // The value of the attribute of that name in no namespace; empty when absent.
    [[nodiscard]] QString Atributo(const QString& nome) const;
    [[nodiscard]] bool TemAtributo(const QString& nome) const;

    [[nodiscard]] TXmlElemento Pai() const;
    // Direct child elements, all or those of one local name, in document order.
    [[nodiscard]] QList<TXmlElemento> Filhos() const;
    [[nodiscard]] QList<TXmlElemento> Filhos(const QString& nome) const;
    // The first direct child element of that local name; nothing when there is none.
    [[nodiscard]] TXmlElemento PrimeiroFilho(const QString& nome) const;
    // The first element at or below this one, in document order, with that local name and
    // namespace URI (empty for no namespace); nothing when there is none.
    [[nodiscard]] TXmlElemento Procurar(const QString& nome, const QString& namespaceURI) const;

private:
    void AdicionarFilhoGeral(TXmlElemento filho);
    void DefinirTextoUtf8Geral(std::string_view texto);

    TNoXml* FNo = nullptr;
};
