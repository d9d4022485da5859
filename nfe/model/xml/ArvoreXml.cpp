/*
 * Implements the tree primitives over TNoXml nodes, whose children form a singly linked list
 * (primeiro, ultimo, each node's proximo) with a pai back pointer, all allocated in a TArenaXml.
 * Acrescentar and Desligar keep those links consistent with each other; Copiar rebuilds a subtree
 * in another arena, copying every string, namespace, declaration and attribute, and attaches the
 * copied children through Acrescentar.
 */
#include "nfe/model/xml/ArvoreXml.h"

#include "nfe/model/xml/TArenaXml.h"

namespace ArvoreXml {

namespace {

// Each call makes its own copy, so references that shared one namespace in the source point at
// separate copies afterwards; ProcurarAtributo compares by URI, so matching still holds.
const TNsXml* copiarNs(const TNsXml* ns, TArenaXml& destino)
{
    if (ns == nullptr)
        return nullptr;
    TNsXml* copia = destino.Novo<TNsXml>();
    copia->prefixo = destino.Copiar(ns->prefixo);
    copia->uri = destino.Copiar(ns->uri);
    return copia;
}

} // namespace

void Desligar(TNoXml* no)
{
    // A node without a parent is left as is.
    TNoXml* pai = no->pai;
    if (pai == nullptr)
        return;
    TNoXml* anterior = nullptr;
    // The list has no back links, so the predecessor is found by walking from the head.
    for (TNoXml* n = pai->primeiro; n != nullptr; anterior = n, n = n->proximo) {
        if (n != no)
            continue;
        (anterior != nullptr ? anterior->proximo : pai->primeiro) = no->proximo;
        // Removing the tail moves ultimo to the predecessor, which is null when the list becomes
        // empty.
        if (pai->ultimo == no)
            pai->ultimo = anterior;
        break;
    }
    no->pai = nullptr;
    no->proximo = nullptr;
}

void Acrescentar(TNoXml* pai, TNoXml* filho)
{
    // Unlinking first keeps the old parent's list from still reaching this node.
    if (filho->pai != nullptr)
        Desligar(filho);
    if (pai->tipo == TTipoNoXml::Elemento && pai->conteudo.data() != nullptr) {
        // The text kept on the element goes before the new child, as the node it stands for.
        TNoXml* texto = pai->arena->Novo<TNoXml>();
        texto->tipo = TTipoNoXml::Texto;
        texto->arena = pai->arena;
        texto->conteudo = pai->conteudo;
        texto->pai = pai;
        pai->conteudo = {};
        // Setting both ends to the new text node relies on an element that holds text in conteudo
        // having no children yet.
        pai->primeiro = pai->ultimo = texto;
    }
    filho->pai = pai;
    filho->proximo = nullptr;
    if (pai->ultimo != nullptr)
        pai->ultimo->proximo = filho;
    else
        pai->primeiro = filho;
    pai->ultimo = filho;
}

TNoXml* Copiar(const TNoXml* origem, TArenaXml& destino)
{
    TNoXml* copia = destino.Novo<TNoXml>();
    copia->tipo = origem->tipo;
    copia->arena = &destino;
    copia->nome = destino.Copiar(origem->nome);
    // A null conteudo stays null, so "no text" is not turned into an empty text.
    if (origem->conteudo.data() != nullptr)
        copia->conteudo = destino.Copiar(origem->conteudo);
    copia->ns = copiarNs(origem->ns, destino);
    // The pointer-to-link cursor appends in source order without a separate tail pointer.
    TDeclaracaoXml** declaracao = &copia->declaracoes;
    for (const TDeclaracaoXml* d = origem->declaracoes; d != nullptr; d = d->proximo) {
        *declaracao = destino.Novo<TDeclaracaoXml>();
        (*declaracao)->ns.prefixo = destino.Copiar(d->ns.prefixo);
        (*declaracao)->ns.uri = destino.Copiar(d->ns.uri);
        declaracao = &(*declaracao)->proximo;
    }
    TAtributoXml** atributo = &copia->atributos;
    for (const TAtributoXml* a = origem->atributos; a != nullptr; a = a->proximo) {
        *atributo = destino.Novo<TAtributoXml>();
        (*atributo)->nome = destino.Copiar(a->nome);
        (*atributo)->valor = destino.Copiar(a->valor);
        (*atributo)->ns = copiarNs(a->ns, destino);
        atributo = &(*atributo)->proximo;
    }
    for (const TNoXml* filho = origem->primeiro; filho != nullptr; filho = filho->proximo)
        Acrescentar(copia, Copiar(filho, destino));
    return copia;
}

const TNsXml* ProcurarPrefixo(const TNoXml* no, std::string_view prefixo)
{
    // The search starts at the node itself, so its own declarations take precedence over an
    // ancestor's.
    for (const TNoXml* n = no; n != nullptr; n = n->pai) {
        if (n->tipo != TTipoNoXml::Elemento)
            continue;
        for (const TDeclaracaoXml* d = n->declaracoes; d != nullptr; d = d->proximo)
            if (d->ns.prefixo == prefixo)
                return &d->ns;
        // The node's own namespace is skipped; only an ancestor's counts.
        if (n != no && n->ns != nullptr && n->ns->prefixo == prefixo)
            return n->ns;
    }
    return nullptr;
}

TAtributoXml* ProcurarAtributo(const TNoXml* no, std::string_view nome, const TNsXml* ns)
{
    for (TAtributoXml* a = no->atributos; a != nullptr; a = a->proximo) {
        if (a->nome != nome)
            continue;
        // Namespaces match by URI, not by prefix or pointer, so an attribute whose namespace was
        // copied separately is still found.
        if (ns == nullptr ? a->ns == nullptr : a->ns != nullptr && a->ns->uri == ns->uri)
            return a;
    }
    return nullptr;
}

} // namespace ArvoreXml
