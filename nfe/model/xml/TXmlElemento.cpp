/*
 * Carries out the TXmlElemento handle's operations on the document's arena-allocated node tree:
 * reading names, text and attributes, and linking children, replacing text or CDATA and setting
 * attributes. The methods check for a null handle first and then do nothing or return empty. An
 * element's text lives in one of two places: its own conteudo slot while it has no children, or
 * Texto and CData child nodes once it has some. Setters clear both before writing and Texto reads
 * both. Strings are copied into the element's arena so they live as long as its document, and
 * linking goes through ArvoreXml.
 */
#include "nfe/model/xml/TXmlElemento.h"

#include <QByteArray>

#include "nfe/model/xml/ArvoreXml.h"
#include "nfe/model/xml/TArenaXml.h"

namespace {

// The explicit size lets views that are not null-terminated convert correctly.
QString texto(std::string_view valor)
{
    return QString::fromUtf8(valor.data(), static_cast<qsizetype>(valor.size()));
}

// The view borrows the array's bytes, so the caller keeps the QByteArray alive while the view is
// in use.
std::string_view vista(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

bool ehElemento(const TNoXml* no)
{
    return no->tipo == TTipoNoXml::Elemento;
}

// Removes the text and CDATA children; child elements, comments and instructions stay.
void LimparTexto(TNoXml* no)
{
    no->conteudo = {};
    // ligacao points at the link to rewrite (primeiro or a sibling's proximo), so unlinking the
    // first child needs no separate case.
    TNoXml** ligacao = &no->primeiro;
    TNoXml* anterior = nullptr;
    while (TNoXml* filho = *ligacao) {
        if (filho->tipo == TTipoNoXml::Texto || filho->tipo == TTipoNoXml::CData) {
            *ligacao = filho->proximo;
            filho->pai = nullptr;
            filho->proximo = nullptr;
        } else {
            anterior = filho;
            ligacao = &filho->proximo;
        }
    }
    // anterior is the last child kept, so ultimo stays right: children [element A, text] leave
    // ultimo = A, and all text leaves null.
    no->ultimo = anterior;
}

void AcrescentarTexto(TNoXml* no, TTipoNoXml tipo, std::string_view conteudo)
{
    // Text goes inline only while there are no children; otherwise it becomes a node so it follows
    // the existing children. CDATA always becomes a node.
    if (tipo == TTipoNoXml::Texto && no->primeiro == nullptr) {
        no->conteudo = conteudo;
        return;
    }
    TNoXml* filho = no->arena->Novo<TNoXml>();
    filho->tipo = tipo;
    filho->arena = no->arena;
    filho->conteudo = conteudo;
    ArvoreXml::Acrescentar(no, filho);
}

void JuntarTexto(const TNoXml* no, QByteArray& saida)
{
    // The node's inline text comes first, then its children's in order; comments and instructions
    // add nothing.
    saida.append(no->conteudo.data(), static_cast<qsizetype>(no->conteudo.size()));
    for (const TNoXml* filho = no->primeiro; filho != nullptr; filho = filho->proximo) {
        if (filho->tipo == TTipoNoXml::Texto || filho->tipo == TTipoNoXml::CData)
            saida.append(filho->conteudo.data(), static_cast<qsizetype>(filho->conteudo.size()));
        else if (filho->tipo == TTipoNoXml::Elemento)
            JuntarTexto(filho, saida);
    }
}

const TNoXml* Procurar(const TNoXml* no, std::string_view nome, std::string_view uri)
{
    // A null ns compares as an empty view, so an empty uri matches only elements in no namespace.
    const std::string_view doNo = no->ns != nullptr ? no->ns->uri : std::string_view();
    if (no->nome == nome && doNo == uri)
        return no;
    for (const TNoXml* filho = no->primeiro; filho != nullptr; filho = filho->proximo) {
        if (!ehElemento(filho))
            continue;
        if (const TNoXml* achado = Procurar(filho, nome, uri))
            return achado;
    }
    return nullptr;
}

} // namespace

QString TXmlElemento::Nome() const
{
    return FNo ? texto(FNo->nome) : QString();
}

QString TXmlElemento::NamespaceURI() const
{
    return FNo && FNo->ns ? texto(FNo->ns->uri) : QString();
}

void TXmlElemento::AdicionarFilhoGeral(TXmlElemento filho)
{
    if (!FNo || !filho.FNo)
        return;
    TNoXml* no = filho.FNo;
    // A node from another document's arena is replaced by ArvoreXml::Copiar's result in this
    // arena, and that result is appended.
    if (no->arena != FNo->arena) {
        no = ArvoreXml::Copiar(no, *FNo->arena);
    } else if (no == FNo) {
        return;
    } else if (no->primeiro != nullptr) {
        // Only an element with children can be an ancestor (a field is one without).
        for (const TNoXml* n = FNo->pai; n != nullptr; n = n->pai)
            if (n == no)
                return;
    }
    ArvoreXml::Acrescentar(FNo, no);
}

void TXmlElemento::RemoverDoPai()
{
    if (FNo)
        ArvoreXml::Desligar(FNo);
}

void TXmlElemento::AdicionarFilhos(const QList<TXmlElemento>& filhos)
{
    for (const TXmlElemento& filho : filhos)
        AdicionarFilho(filho);
}

void TXmlElemento::RemoverNamespacesRedundantes()
{
    // A root or loose element keeps all its declarations.
    if (!FNo || !FNo->pai || !ehElemento(FNo->pai))
        return;
    TDeclaracaoXml** ligacao = &FNo->declaracoes;
    while (TDeclaracaoXml* d = *ligacao) {
        // The lookup starts at the parent, so a declaration never matches itself.
        const TNsXml* herdado = ArvoreXml::ProcurarPrefixo(FNo->pai, d->ns.prefixo);
        if (herdado != nullptr && herdado->uri == d->ns.uri)
            *ligacao = d->proximo;
        else
            ligacao = &d->proximo;
    }
}

void TXmlElemento::DefinirTexto(const QString& valor)
{
    if (!FNo)
        return;
    // Clearing first makes repeated calls replace the text; an empty value leaves the element with
    // no text.
    LimparTexto(FNo);
    if (!valor.isEmpty())
        AcrescentarTexto(FNo, TTipoNoXml::Texto, FNo->arena->CopiarUtf8(valor));
}

void TXmlElemento::DefinirTextoUtf8Geral(std::string_view valor)
{
    if (!FNo)
        return;
    LimparTexto(FNo);
    if (!valor.empty())
        AcrescentarTexto(FNo, TTipoNoXml::Texto, FNo->arena->Copiar(valor));
}

void TXmlElemento::DefinirCData(const QString& valor)
{
    if (!FNo)
        return;
    LimparTexto(FNo);
    // Copied once; every section below is a view into this same copy.
    const std::string_view bytes = FNo->arena->CopiarUtf8(valor);
    // "a]]>b" is written as <![CDATA[a]]]]><![CDATA[>b]]>: the same characters, well-formed.
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fim = bytes.find("]]>", inicio);
        // For "a]]>b": fim = 1, corte = 3, first piece "a]]"; then inicio = 3 and the last piece
        // is ">b". An empty value still gives one empty CDATA section.
        const std::size_t corte = fim == std::string_view::npos ? bytes.size() : fim + 2;
        AcrescentarTexto(FNo, TTipoNoXml::CData, bytes.substr(inicio, corte - inicio));
        if (fim == std::string_view::npos)
            break;
        inicio = corte;
    }
}

void TXmlElemento::DefinirAtributo(const QString& nome, const QString& valor)
{
    if (!FNo)
        return;
    TArenaXml& arena = *FNo->arena;
    std::string_view local = arena.Nome(nome);
    const TNsXml* ns = nullptr;
    // A "prefix:name" whose prefix is declared in scope names an attribute in that namespace.
    if (const std::size_t doisPontos = local.find(':');
        doisPontos != std::string_view::npos && doisPontos > 0 && doisPontos + 1 < local.size()) {
        if (const TNsXml* declarado = ArvoreXml::ProcurarPrefixo(FNo, local.substr(0, doisPontos))) {
            ns = declarado;
            local = local.substr(doisPontos + 1);
        }
    }
    const std::string_view bytes = arena.CopiarUtf8(valor);
    // Matching on local name and namespace replaces the value in place, keeping the attribute's
    // position.
    if (TAtributoXml* existente = ArvoreXml::ProcurarAtributo(FNo, local, ns)) {
        existente->valor = bytes;
        return;
    }
    TAtributoXml* novo = arena.Novo<TAtributoXml>();
    novo->nome = local;
    novo->valor = bytes;
    novo->ns = ns;
    TAtributoXml** fim = &FNo->atributos;
    while (*fim != nullptr)
        fim = &(*fim)->proximo;
    *fim = novo;
}

QString TXmlElemento::Texto() const
{
    if (!FNo)
        return {};
    QByteArray bytes;
    JuntarTexto(FNo, bytes);
    return QString::fromUtf8(bytes);
}

QString TXmlElemento::Atributo(const QString& nome) const
{
    if (!FNo)
        return {};
    // Only attributes in no namespace match, so one set as "p:x" with p declared is not found by
    // that name.
    const TAtributoXml* a = ArvoreXml::ProcurarAtributo(FNo, vista(nome.toUtf8()), nullptr);
    return a != nullptr ? texto(a->valor) : QString();
}

bool TXmlElemento::TemAtributo(const QString& nome) const
{
    return FNo && ArvoreXml::ProcurarAtributo(FNo, vista(nome.toUtf8()), nullptr) != nullptr;
}

TXmlElemento TXmlElemento::Pai() const
{
    if (!FNo || !FNo->pai || !ehElemento(FNo->pai))
        return {};
    return TXmlElemento(FNo->pai);
}

QList<TXmlElemento> TXmlElemento::Filhos() const
{
    return Filhos(QString());
}

QList<TXmlElemento> TXmlElemento::Filhos(const QString& nome) const
{
    QList<TXmlElemento> resultado;
    if (!FNo)
        return resultado;
    // alvo stays alive across the loop because vista borrows its bytes.
    const QByteArray alvo = nome.toUtf8();
    for (TNoXml* filho = FNo->primeiro; filho; filho = filho->proximo) {
        // A null nome selects every child element; an empty but non-null one matches only empty
        // names.
        if (ehElemento(filho) && (nome.isNull() || filho->nome == vista(alvo)))
            resultado.append(TXmlElemento(filho));
    }
    return resultado;
}

TXmlElemento TXmlElemento::PrimeiroFilho(const QString& nome) const
{
    if (!FNo)
        return {};
    const QByteArray alvo = nome.toUtf8();
    for (TNoXml* filho = FNo->primeiro; filho; filho = filho->proximo) {
        if (ehElemento(filho) && (nome.isNull() || filho->nome == vista(alvo)))
            return TXmlElemento(filho);
    }
    return {};
}

TXmlElemento TXmlElemento::Procurar(const QString& nome, const QString& namespaceURI) const
{
    if (!FNo)
        return {};
    const QByteArray n = nome.toUtf8();
    const QByteArray uri = namespaceURI.toUtf8();
    // The helper works on const nodes; the handle returned still edits the document's node.
    return TXmlElemento(const_cast<TNoXml*>(::Procurar(FNo, vista(n), vista(uri))));
}
