#pragma once

// The nodes of a TXmlDocumento tree. They live in the document's arena (TArenaXml) and point to
// each other and to texts there, so building and dropping a tree costs no allocation of its own.
// Every text is UTF-8 and, for libxml2's SAX interface, followed by a NUL that its size leaves out.
// Internal to the XML layer and its writers; the rest of the program goes through TXmlElemento.

#include <cstdint>
#include <string_view>

class TArenaXml;

// A namespace: its prefix (empty for the default namespace) and URI.
struct TNsXml
{
    std::string_view prefixo;
    std::string_view uri;
};

// A namespace declaration written on an element (xmlns or xmlns:prefixo).
struct TDeclaracaoXml
{
    TNsXml ns;
    TDeclaracaoXml* proximo = nullptr;
};

struct TAtributoXml
{
    std::string_view nome;        // local name
    std::string_view valor;       // as the value reads, unescaped
    const TNsXml* ns = nullptr;   // nothing for an attribute in no namespace
    TAtributoXml* proximo = nullptr;
};

enum class TTipoNoXml : std::uint8_t { Elemento, Texto, CData, Comentario, Instrucao };

struct TNoXml
{
    TTipoNoXml tipo = TTipoNoXml::Elemento;
    // Element: local name (with the "p:" of a prefixed name given whole to CriarElemento);
    // processing instruction: its target.
    std::string_view nome;
    // Text, CDATA, comment and processing-instruction data (absent: a null view). On an element, a
    // text that is its only child, kept in place without a node of its own (the writer's fields);
    // it becomes a text node before any child is appended.
    std::string_view conteudo;
    const TNsXml* ns = nullptr;   // the element's namespace; nothing for none
    TDeclaracaoXml* declaracoes = nullptr;
    TAtributoXml* atributos = nullptr;
    TNoXml* pai = nullptr;
    TNoXml* primeiro = nullptr;
    TNoXml* ultimo = nullptr;
    TNoXml* proximo = nullptr;
    TArenaXml* arena = nullptr;   // where the node's texts and children are made
};
