/*
 * Writes a parsed XML tree of TNoXml nodes as bytes in two forms: the saved form, escaped as
 * libxml2 escapes it, and the canonical form of one subtree. TSaida appends to a QByteArray
 * through a raw pointer. TEscritor walks the tree and writes the saved form. While it writes, it
 * records whether the apex's content would read the same in canonical form and whether the text
 * holds characters XML forbids. It also places marks at tag offsets and, for signing, runs the
 * signature search on each element. TCanonico writes the apex subtree with the namespaces and xml:
 * attributes carried from its ancestors, declarations and attributes sorted, and comments dropped.
 * Each entry point builds its own TSaida, whose destruction trims the array to what was written.
 */
#include "nfe/model/xml/EscritaXml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace EscritaXml {

namespace {

// Attributes in this namespace are the xml: attributes carried onto the apex, and a declaration
// that binds the prefix xml to it is never written in canonical form.
constexpr std::string_view NamespaceXml = "http://www.w3.org/XML/1998/namespace";

// What each byte needs in the saved text and in the canonical form.
enum : unsigned char {
    EscapaTexto = 1,          // in saved text: < > & and carriage return
    EscapaAtributo = 2,       // in saved attribute values: < > & " tab, line feed, carriage return
    EscapaTextoC14N = 4,      // in canonical text: & < > and carriage return
    EscapaAtributoC14N = 8,   // in canonical attribute values: & < " tab, line feed, carriage return
    Proibido = 16,            // a control character XML 1.0 does not allow
    // The two Difere bits are what make TEscritor call Diferente. For example, saved text writes a
    // carriage return as &#13; where the canonical form writes &#xD;.
    TextoDifere = 32,         // saved and canonical text differ on it
    // Saved attribute values escape >, tab and line feed as &gt;, &#9; and &#10;. Canonical ones
    // leave > alone and write &#x9; and &#xA;.
    AtributoDifere = 64,      // saved and canonical attribute values differ on it
    // Only 0xEF gets this bit, and it gets no other, so ByteDeTexto can test for it alone and then
    // check the next two bytes with NaoCaractereEm.
    Examinar = 128,           // in text: EF may start U+FFFE or U+FFFF
};
// Bytes 0x80 and up, other than 0xEF, stay 0 and are copied as they are. Tab, line feed and
// carriage return lose Proibido because they are assigned after the loop.
constexpr std::array<unsigned char, 256> Classes = [] {
    std::array<unsigned char, 256> t {};
    for (int c = 0; c < 32; ++c)
        t[c] = Proibido;
    t['\t'] = EscapaAtributo | EscapaAtributoC14N | AtributoDifere;
    t['\n'] = EscapaAtributo | EscapaAtributoC14N | AtributoDifere;
    t['\r'] = EscapaTexto | EscapaAtributo | EscapaTextoC14N | EscapaAtributoC14N | TextoDifere | AtributoDifere;
    t['<'] = EscapaTexto | EscapaAtributo | EscapaTextoC14N | EscapaAtributoC14N;
    t['>'] = EscapaTexto | EscapaAtributo | EscapaTextoC14N | AtributoDifere;
    t['&'] = EscapaTexto | EscapaAtributo | EscapaTextoC14N | EscapaAtributoC14N;
    t['"'] = EscapaAtributo | EscapaAtributoC14N;
    t[0xEF] = Examinar;
    return t;
}();

// U+FFFE and U+FFFF (EF BF BE, EF BF BF) are not XML characters either.
bool NaoCaractereEm(std::string_view s, std::size_t i)
{
    // Both following bytes must exist. The mask 0xFE clears the low bit, so both EF BF BE and EF
    // BF BF match, while EF BF BD does not.
    return static_cast<unsigned char>(s[i]) == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF
           && (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE;
}

// Appends to a QByteArray through a raw pointer. The array is resized ahead to a capacity, the
// bytes past FPos are scratch, and the destructor cuts the array back to FPos. A caller must
// therefore not read the array while a TSaida on it is alive.
class TSaida
{
public:
    // Writing starts after what the array already holds. The first window is the capacity the
    // array already has past its size, and never less than 1024 bytes.
    explicit TSaida(QByteArray& destino) : FDestino(destino), FPos(destino.size())
    {
        Garantir(std::max<qsizetype>(1024, FDestino.capacity() - FPos));
    }
    // Drops the scratch bytes past the last byte written.
    ~TSaida() { FDestino.resize(FPos); }
    TSaida(const TSaida&) = delete;
    TSaida& operator=(const TSaida&) = delete;

    void Escrever(std::string_view s)
    {
        const auto n = static_cast<qsizetype>(s.size());
        if (n > FCapacidade - FPos)
            Garantir(n);
        // An empty view may have a null data(), so no memcpy is made for it.
        if (n > 0)
            std::memcpy(FBase + FPos, s.data(), s.size());
        FPos += n;
    }
    void Escrever(char c)
    {
        if (FPos == FCapacidade)
            Garantir(1);
        FBase[FPos++] = c;
    }
    [[nodiscard]] qsizetype Posicao() const { return FPos; }
    // Room for n bytes at the end: write them through the pointer, then Avancar by how many.
    [[nodiscard]] char* Reservar(qsizetype n)
    {
        if (n > FCapacidade - FPos)
            Garantir(n);
        // The pointer is valid only until the next growth. Nothing may go through Escrever between
        // Reservar and Avancar, because that could move the buffer.
        return FBase + FPos;
    }
    // Takes the end pointer the caller wrote up to; it must lie within the room that was reserved.
    void Avancar(const char* fim) { FPos = fim - FBase; }

private:
    // Grows to at least n bytes past FPos and to at least twice the current size, so that repeated
    // small growths stay amortised. For example, at FPos 1000 of 1024, a 40-byte write resizes to
    // max(1040, 2048) = 2048. FBase is read again because the resize may move the data.
    void Garantir(qsizetype n)
    {
        const qsizetype capacidade = std::max(FPos + n, 2 * FDestino.size());
        FDestino.resize(capacidade);
        FBase = FDestino.data();
        FCapacidade = capacidade;
    }

    QByteArray& FDestino;
    char* FBase = nullptr;
    qsizetype FPos = 0;
    qsizetype FCapacidade = 0;
};

// Writes an uppercase hexadecimal character reference: 0xE9 gives &#xE9; and 0 gives &#x0;. The
// digits are collected from the low end and then written in reverse.
void EscreverHex(TSaida& saida, unsigned valor)
{
    char digitos[16];
    int n = 0;
    do {
        digitos[n++] = "0123456789ABCDEF"[valor % 16];
        valor /= 16;
    } while (valor != 0);
    saida.Escrever("&#x");
    while (n > 0)
        saida.Escrever(digitos[--n]);
    saida.Escrever(';');
}

// The XML 1.0 Char production: tab, line feed, carriage return and the ranges above. Surrogates,
// U+FFFE and U+FFFF are left out.
bool EhCaractereXml(unsigned c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// A namespace URI between quotes as libxml2 writes it: double quotes, single quotes when the URI
// holds a double quote, double quotes with &quot; when it holds both. Nothing else is escaped.
void EscreverEntreAspas(TSaida& saida, std::string_view uri)
{
    const bool duplas = uri.find('"') != std::string_view::npos;
    // For example, a"b becomes 'a"b'. When the URI holds both quote kinds, a"b' becomes
    // "a&quot;b'".
    if (duplas && uri.find('\'') == std::string_view::npos) {
        saida.Escrever('\'');
        saida.Escrever(uri);
        saida.Escrever('\'');
        return;
    }
    saida.Escrever('"');
    std::size_t inicio = 0;
    // The loop runs only when there is a double quote to replace; otherwise the URI goes out
    // whole.
    for (std::size_t i = 0; duplas && i < uri.size(); ++i) {
        if (uri[i] == '"') {
            saida.Escrever(uri.substr(inicio, i - inicio));
            saida.Escrever("&quot;");
            inicio = i + 1;
        }
    }
    saida.Escrever(uri.substr(inicio));
    saida.Escrever('"');
}

// The xml prefix is bound without a declaration, so it is never declared. An empty prefix is the
// default namespace and is written as xmlns=.
void EscreverDeclaracao(TSaida& saida, const TNsXml& ns)
{
    if (ns.prefixo == "xml")
        return;
    saida.Escrever(ns.prefixo.empty() ? std::string_view(" xmlns=") : std::string_view(" xmlns:"));
    if (!ns.prefixo.empty()) {
        saida.Escrever(ns.prefixo);
        saida.Escrever('=');
    }
    EscreverEntreAspas(saida, ns.uri);
}

// A name with no namespace, or with an unprefixed one, goes out bare; otherwise it is written as
// prefix:name.
void EscreverNome(TSaida& saida, const TNsXml* ns, std::string_view nome)
{
    if (ns != nullptr && !ns->prefixo.empty()) {
        saida.Escrever(ns->prefixo);
        saida.Escrever(':');
    }
    saida.Escrever(nome);
}

// ---- The saved form ---------------------------------------------------------------------------

class TEscritor
{
public:
    // FCampos allows the Campo path only when there are no extra declarations and marks are either
    // absent or placed only by the search. FTamanhosBuscados gets one bit for each name length the
    // search compares, including the 9 of Signature.
    TEscritor(TSaida& saida, bool codificacao, std::span<const TDeclaracaoExtra> extras, std::span<TMarca> marcas,
              const TNoXml* apice, TBuscaAssinatura* busca = nullptr)
        : FSaida(saida), FCodificacao(codificacao), FExtras(extras), FMarcas(marcas), FApice(apice), FBusca(busca)
    {
        FCampos = FExtras.empty() && (busca != nullptr || FMarcas.empty());
        if (busca != nullptr) {
            for (const std::size_t n : {busca->nomePai.size(), busca->nomeAssinado.size(), std::string_view("Signature").size()})
                FTamanhosBuscados |= BitDoTamanho(n);
        }
    }

    // A null content on text, comments and instructions means absent. CDATA, comments and
    // instructions always count as a difference, because the canonical form drops comments and
    // writes CDATA content as escaped text.
    void No(const TNoXml* no)
    {
        switch (no->tipo) {
        case TTipoNoXml::Elemento:
            Elemento(no);
            break;
        case TTipoNoXml::Texto:
            if (no->conteudo.data() != nullptr)
                Texto(no->conteudo);
            break;
        case TTipoNoXml::CData:
            Diferente();
            CData(no->conteudo);
            break;
        case TTipoNoXml::Comentario:
            Diferente();
            if (no->conteudo.data() != nullptr) {
                FSaida.Escrever("<!--");
                FSaida.Escrever(no->conteudo);
                FSaida.Escrever("-->");
            }
            break;
        case TTipoNoXml::Instrucao:
            Diferente();
            FSaida.Escrever("<?");
            FSaida.Escrever(no->nome);
            if (no->conteudo.data() != nullptr) {
                FSaida.Escrever(' ');
                FSaida.Escrever(no->conteudo);
            }
            FSaida.Escrever("?>");
            break;
        }
    }

    [[nodiscard]] bool IgualAoCanonico() const { return FIgual; }
    [[nodiscard]] bool BemFormado() const { return FBemFormado; }

private:
    // Differences count only inside the apex's content: FDentroDoApice rises after the apex's
    // start tag and falls before its end tag.
    void Diferente()
    {
        if (FDentroDoApice > 0)
            FIgual = false;
    }

    // A linear search in which the first mark for the node wins. When several marks name one node,
    // only that first one gets offsets.
    TMarca* Marca(const TNoXml* no)
    {
        for (TMarca& m : FMarcas)
            if (m.no == no)
                return &m;
        return nullptr;
    }

    // A plain byte copy that writes nothing past the text; used when the block copy cannot be.
    static char* Copiar(char* p, std::string_view s)
    {
        for (const char c : s)
            *p++ = c;
        return p;
    }

    // A name of up to 16 bytes as one block: the arena leaves room to read past any text of it, and
    // the writer reserves room to write past what it writes.
    static char* CopiarCurto(char* p, std::string_view s)
    {
#if defined(__SSE2__)
        // For an empty view, size() - 1 wraps around, so the empty view falls through to Copiar.
        // The block always reads and writes 16 bytes; the extra bytes are overwritten by what is
        // written next.
        if (s.size() - 1 < 16) { // 1 to 16 bytes
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data())));
            return p + s.size();
        }
#endif
        return Copiar(p, s);
    }

    static char* CopiarNome(char* p, const TNoXml* no)
    {
        if (no->ns != nullptr && !no->ns->prefixo.empty()) {
            p = CopiarCurto(p, no->ns->prefixo);
            *p++ = ':';
        }
        return CopiarCurto(p, no->nome);
    }

    // The writer's field, written without the general checks: an element with a name of up to 16
    // bytes and no prefix, declaration, attribute or child (its text kept in place), that nothing
    // marks or searches for.
    [[gnu::always_inline]] bool Campo(const TNoXml* no)
    {
        // The subtraction wraps, so nome - 1 >= 16 rejects empty names as well as names over 16
        // bytes. The apex is kept out so that its marks and its canonical tracking go through
        // Elemento.
        const std::size_t nome = no->nome.size();
        if (!FCampos || no->tipo != TTipoNoXml::Elemento || no->primeiro != nullptr || no->atributos != nullptr
            || no->declaracoes != nullptr || nome - 1 >= 16 || (no->ns != nullptr && !no->ns->prefixo.empty())
            || no == FApice)
            return false;
        // Elements whose name the search compares are left to Elemento, so that BuscarEm can mark
        // them. The length bit is a cheap filter before the string compares. Attributes are
        // already excluded here, so no id can be missed.
        if (FBusca != nullptr && (FTamanhosBuscados & BitDoTamanho(nome)) != 0
            && (no->nome == FBusca->nomePai || no->nome == FBusca->nomeAssinado || no->nome == "Signature"))
            return false;
        const std::string_view texto = no->conteudo;
        // The room is 2*nome for both tags, 5 for <, >, <, / and >, 5 per text byte for &amp; (the
        // longest escape), and 16 for the block writes past the end. For example, the name cProd
        // with the text 123 reserves 10+5+15+16 = 46 bytes.
        char* const inicio = FSaida.Reservar(static_cast<qsizetype>(2 * nome + 5 + 5 * texto.size() + 16));
        char* p = inicio;
        *p++ = '<';
        p = CopiarCurto(p, no->nome);
        *p++ = '>';
        p = TextoEm(p, texto);
        *p++ = '<';
        *p++ = '/';
        // The start tag's name again, as one block (what follows it is overwritten next).
        std::memmove(p, inicio + 1, 16);
        p += nome;
        *p++ = '>';
        FSaida.Avancar(p);
        return true;
    }

    // Most elements are a name around one text: written in one go. `marcado`: the node has a mark.
    [[gnu::always_inline]] bool Folha(const TNoXml* no, bool marcado)
    {
        const TNoXml* filho = no->primeiro;
        // Declarations, attributes, extras, the apex and marked nodes need Elemento's full path. A
        // child that is anything other than one single text node makes the element more than a
        // leaf.
        if (marcado || no->declaracoes != nullptr || no->atributos != nullptr || !FExtras.empty() || no == FApice
            || (filho != nullptr && (filho->proximo != nullptr || filho->tipo != TTipoNoXml::Texto)))
            return false;
        // With no child, the element's own conteudo is its text.
        const std::string_view texto = filho != nullptr ? filho->conteudo : no->conteudo;
        const std::size_t prefixo = no->ns != nullptr ? no->ns->prefixo.size() : 0;
        // The length of the name as written, with the prefix and colon counted: ds:X is 4.
        const std::size_t nome = no->nome.size() + (prefixo != 0 ? prefixo + 1 : 0);
        // Room for a whole block more: a short end tag's name is one block copied from the start tag.
        constexpr std::size_t Bloco = 16;
        char* const inicio = FSaida.Reservar(static_cast<qsizetype>(2 * nome + 5 + 5 * texto.size() + Bloco));
        char* p = inicio;
        *p++ = '<';
        p = CopiarNome(p, no);
        *p++ = '>';
        p = TextoEm(p, texto);
        *p++ = '<';
        *p++ = '/';
        if (nome <= Bloco) {
            // The bytes past the name are overwritten next or lie past the end of the text.
            std::memmove(p, inicio + 1, Bloco);
            p += nome;
        } else {
            // A name longer than one block is written again from the node.
            p = CopiarNome(p, no);
        }
        *p++ = '>';
        FSaida.Avancar(p);
        return true;
    }

    // Whether the signer's search has nothing to do with the element: most elements have no
    // attribute, no prefix and a name of a length not searched for.
    [[nodiscard]] bool ForaDaBusca(const TNoXml* no) const
    {
        // Any attribute may be the id attribute, and a prefixed name may match a prefixed nomePai
        // or nomeAssinado. Either case sends the element to BuscarEm.
        return (FTamanhosBuscados & BitDoTamanho(no->nome.size())) == 0 && no->atributos == nullptr
               && (no->ns == nullptr || no->ns->prefixo.empty());
    }

    // Whether the element, unless it is more than a leaf, can be written by Folha.
    [[nodiscard]] bool SemMarca(const TNoXml* no)
    {
        // Without a search, an element that has no mark can take the leaf path.
        return FBusca != nullptr ? ForaDaBusca(no) : FMarcas.empty() || Marca(no) == nullptr;
    }

    // The signer's search, for one element before it is written; the node's mark if it got one
    // (the first, as Marca finds it).
    TMarca* Buscar(const TNoXml* no) { return ForaDaBusca(no) ? nullptr : BuscarEm(no); }

    // Runs before anything of the element is written. Its results go into the shared
    // TBuscaAssinatura, whose marcas are the same array as FMarcas: index 0 is the signed element,
    // 1 the parent and 2 the Signature.
    [[gnu::noinline]] TMarca* BuscarEm(const TNoXml* no)
    {
        TBuscaAssinatura& b = *FBusca;
        bool marcou = false;
        // Only the first element named nomePai becomes pai. Another one met while inside pai sets
        // paiDentroDoPai.
        if (NomeEscrito(no, b.nomePai)) {
            if (FDentroDoPai > 0)
                b.paiDentroDoPai = true;
            if (b.pai == nullptr) {
                b.pai = no;
                b.marcas[1].no = no;
                marcou = true;
            }
        }
        const TAtributoXml* atributoId = nullptr;
        // The first unprefixed attribute named nomeId is collected from every searched element,
        // not only from the signed one.
        for (const TAtributoXml* a = no->atributos; a != nullptr; a = a->proximo) {
            if (a->ns == nullptr && a->nome == b.nomeId) {
                atributoId = a;
                b.ids.push_back(a->valor);
                break;
            }
        }
        // The first element named nomeAssinado becomes the apex from here on. Folha then refuses
        // it, and Diferente starts judging its content.
        if (b.assinado == nullptr && NomeEscrito(no, b.nomeAssinado)) {
            b.assinado = no;
            b.marcas[0].no = no;
            marcou = true;
            FApice = no;
            if (atributoId != nullptr)
                b.id = atributoId->valor;
        }
        // Matched by local name whether prefixed or not, and only as a direct child of pai. A
        // later match replaces the node of mark 2.
        if (b.pai != nullptr && no->pai == b.pai && no->nome == "Signature") {
            b.marcas[2].no = no;
            marcou = true;
        }
        // Marca gives the first mark for the node. When one element is both the parent and the
        // signed element, index 0 gets its offsets.
        return marcou ? Marca(no) : nullptr;
    }

    // Name lengths as bits of a set (63 and over share the last one).
    static std::uint64_t BitDoTamanho(std::size_t n) { return std::uint64_t(1) << std::min<std::size_t>(n, 63); }

    // Compares the name as written. With the prefix ds and the local name Signature, nome must be
    // ds:Signature, which is 2 + 1 + 9 = 12 bytes.
    static bool NomeEscrito(const TNoXml* no, std::string_view nome)
    {
        if (no->ns == nullptr || no->ns->prefixo.empty())
            return no->nome == nome;
        const std::string_view prefixo = no->ns->prefixo;
        return nome.size() == prefixo.size() + 1 + no->nome.size() && nome.substr(0, prefixo.size()) == prefixo
               && nome[prefixo.size()] == ':' && nome.substr(prefixo.size() + 1) == no->nome;
    }

    // "<" and the element's name (with its prefix), or its whole end tag, the name copied by blocks.
    void Etiqueta(const TNoXml* no, bool fechamento)
    {
        // The start tag is left open for declarations and attributes, while the end tag is closed
        // here. The 4 covers <, /, : and >, and the 16 covers the block writes.
        const std::size_t prefixo = no->ns != nullptr ? no->ns->prefixo.size() : 0;
        char* p = FSaida.Reservar(static_cast<qsizetype>(prefixo + no->nome.size() + 4 + 16));
        *p++ = '<';
        if (fechamento)
            *p++ = '/';
        p = CopiarNome(p, no);
        if (fechamento)
            *p++ = '>';
        FSaida.Avancar(p);
    }

    void Elemento(const TNoXml* no)
    {
        // The search runs first, because it may make this node the apex or give it a mark; either
        // one keeps the node off the leaf path.
        TMarca* marca = FBusca != nullptr ? Buscar(no) : FMarcas.empty() ? nullptr : Marca(no);
        if (Folha(no, marca != nullptr))
            return;
        // Mark offsets all point into saida: inicio is before <, fimAbertura after the start tag's
        // >, inicioFechamento before </, and fim after the end tag.
        if (marca != nullptr)
            marca->inicio = FSaida.Posicao();
        const bool ehApice = no == FApice;
        // The canonical form writes a declaration only where it changes scope, and in prefix
        // order, so any declaration inside the apex is taken as a difference.
        if (FDentroDoApice > 0 && no->declaracoes != nullptr)
            Diferente();
        Etiqueta(no, false);
        for (const TDeclaracaoXml* d = no->declaracoes; d != nullptr; d = d->proximo)
            EscreverDeclaracao(FSaida, d->ns);
        // Extra declarations meant for this node come after its own.
        for (const TDeclaracaoExtra& extra : FExtras)
            if (extra.no == no)
                EscreverDeclaracao(FSaida, extra.ns);
        const TAtributoXml* anterior = nullptr;
        for (const TAtributoXml* a = no->atributos; a != nullptr; a = a->proximo) {
            // The canonical order of attributes is by namespace, then by name. So a prefixed
            // attribute, or one not strictly after the previous name (duplicates included), counts
            // as a difference.
            if (FDentroDoApice > 0 && !ehApice && (a->ns != nullptr || (anterior != nullptr && !(anterior->nome < a->nome))))
                Diferente();
            anterior = a;
            FSaida.Escrever(' ');
            EscreverNome(FSaida, a->ns, a->nome);
            FSaida.Escrever("=\"");
            Atributo(a->valor);
            FSaida.Escrever('"');
        }
        FSaida.Escrever('>');
        if (marca != nullptr)
            marca->fimAbertura = FSaida.Posicao();
        // The counters rise only after the start tag, so the apex's own start tag is not judged
        // here.
        if (ehApice)
            ++FDentroDoApice;
        const bool ehPai = FBusca != nullptr && no == FBusca->pai;
        if (ehPai)
            ++FDentroDoPai;
        // Text kept on the element itself is written before its children.
        if (!no->conteudo.empty())
            Texto(no->conteudo);
        // Campo is tried first, then Folha for elements that the search or the marks leave alone;
        // anything else goes through No and Elemento.
        for (const TNoXml* filho = no->primeiro; filho != nullptr; filho = filho->proximo) {
            // A leaf is written here, without the call.
            if (Campo(filho) || (filho->tipo == TTipoNoXml::Elemento && SemMarca(filho) && Folha(filho, false)))
                continue;
            No(filho);
        }
        if (ehPai)
            --FDentroDoPai;
        if (ehApice)
            --FDentroDoApice;
        if (marca != nullptr)
            marca->inicioFechamento = FSaida.Posicao();
        Etiqueta(no, true);
        if (marca != nullptr)
            marca->fim = FSaida.Posicao();
    }

    // libxml2's content escaping: <, >, & and carriage returns; at most five bytes for one. Up to
    // 16 bytes past what it writes are overwritten (the caller reserves 16 bytes more).
    [[gnu::always_inline]] char* TextoEm(char* p, std::string_view s)
    {
        const char* q = s.data();
        const char* const fim = q + s.size();
#if defined(__SSE2__)
        // Sixteen bytes at a time (the arena leaves room to read past a text's end): those that need
        // no look are copied as a block, up to the first that does.
        const __m128i controle = _mm_set1_epi8(0x1F);
        const __m128i menor = _mm_set1_epi8('<');
        const __m128i maior = _mm_set1_epi8('>');
        const __m128i ecomercial = _mm_set1_epi8('&');
        const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF));
        while (q != fim) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            // min_epu8(v, 0x1F) == v holds for bytes 0 to 0x1F, so every control byte stops the
            // block, tab, line feed and carriage return included. ByteDeTexto copies tab and line
            // feed unchanged.
            __m128i m = _mm_cmpeq_epi8(_mm_min_epu8(v, controle), v);
            m = _mm_or_si128(m, _mm_cmpeq_epi8(v, menor));
            m = _mm_or_si128(m, _mm_cmpeq_epi8(v, maior));
            m = _mm_or_si128(m, _mm_cmpeq_epi8(v, ecomercial));
            m = _mm_or_si128(m, _mm_cmpeq_epi8(v, ef));
            auto marcados = static_cast<unsigned>(_mm_movemask_epi8(m));
            const auto resto = static_cast<std::size_t>(fim - q);
            // Bits for bytes past the end of the text are cleared. All 16 bytes are still stored,
            // and the extra ones are overwritten later or lie beyond the text.
            if (resto < 16)
                marcados &= (1u << resto) - 1;
            // The block is stored before the test. When a byte needs a look, the k bytes before it
            // are already in place.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
            if (marcados == 0) {
                const std::size_t n = resto < 16 ? resto : 16;
                p += n;
                q += n;
                continue;
            }
            // k is the position of the first marked byte. For a<b, the block copies a, ByteDeTexto
            // writes &lt;, and the loop resumes after <.
            const auto k = static_cast<std::size_t>(__builtin_ctz(marcados));
            p += k;
            q += k;
            p = ByteDeTexto(p, s, q);
            ++q;
        }
        return p;
#else
        for (; q != fim; ++q)
            p = ByteDeTexto(p, s, q);
        return p;
#endif
    }

    // One byte of text at q, escaped where it must be.
    [[gnu::noinline]] char* ByteDeTexto(char* p, std::string_view s, const char* q)
    {
        const auto c = static_cast<unsigned char>(*q);
        const unsigned char classe = Classes[c];
        if (classe == 0) {
            *p++ = static_cast<char>(c);
            return p;
        }
        // A lone 0xEF is copied as it is. If it starts U+FFFE or U+FFFF, the text is marked as not
        // well-formed.
        if (classe == Examinar) {
            if (NaoCaractereEm(s, static_cast<std::size_t>(q - s.data())))
                FBemFormado = false;
            *p++ = static_cast<char>(c);
            return p;
        }
        // A forbidden control byte is still copied raw; only the flag records it.
        if ((classe & Proibido) != 0)
            FBemFormado = false;
        if ((classe & TextoDifere) != 0)
            Diferente();
        // Tab and line feed reach this point and are copied unchanged.
        if ((classe & EscapaTexto) == 0) {
            *p++ = static_cast<char>(c);
            return p;
        }
        // Only <, >, & and carriage return have EscapaTexto. The carriage return takes a decimal
        // reference, while the canonical form writes it in hex.
        return Copiar(p, c == '<' ? std::string_view("&lt;") : c == '>' ? std::string_view("&gt;")
                         : c == '&' ? std::string_view("&amp;") : std::string_view("&#13;"));
    }

    void Texto(std::string_view s)
    {
        // The room covers the worst case of five bytes for each input byte, plus the 16-byte
        // overrun of TextoEm.
        FSaida.Avancar(TextoEm(FSaida.Reservar(static_cast<qsizetype>(5 * s.size() + 16)), s));
    }

    // libxml2's attribute escaping; without a declared encoding, characters outside ASCII become
    // hexadecimal character references.
    void Atributo(std::string_view s)
    {
        // Runs of bytes that need nothing are written in one piece; inicio marks the start of the
        // pending run.
        std::size_t inicio = 0;
        std::size_t i = 0;
        while (i < s.size()) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x80) {
                const unsigned char classe = Classes[c];
                if ((classe & Proibido) != 0)
                    FBemFormado = false;
                if ((classe & AtributoDifere) != 0)
                    Diferente();
                if ((classe & EscapaAtributo) == 0) {
                    ++i;
                    continue;
                }
                FSaida.Escrever(s.substr(inicio, i - inicio));
                switch (c) {
                case '<': FSaida.Escrever("&lt;"); break;
                case '>': FSaida.Escrever("&gt;"); break;
                case '&': FSaida.Escrever("&amp;"); break;
                case '"': FSaida.Escrever("&quot;"); break;
                case '\n': FSaida.Escrever("&#10;"); break;
                case '\r': FSaida.Escrever("&#13;"); break;
                default: FSaida.Escrever("&#9;"); break;
                }
                inicio = ++i;
                continue;
            }
            if (c == 0xEF && NaoCaractereEm(s, i))
                FBemFormado = false;
            // With a declared encoding, non-ASCII bytes stay as UTF-8. A single byte at the very
            // end is also kept as it is.
            if (FCodificacao || i + 1 >= s.size()) {
                ++i;
                continue;
            }
            // Character references differ from the canonical form, which keeps non-ASCII bytes as
            // they are.
            Diferente();
            FSaida.Escrever(s.substr(inicio, i - inicio));
            const auto b = [&s](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(s[k])); };
            unsigned valor = 0;
            std::size_t tamanho = 1;
            // The lead byte chooses the length, and the continuation bytes are only masked, not
            // checked. For example, é is C3 A9, which gives (0x03 << 6) | 0x29 = 0xE9, written as
            // &#xE9;.
            if (c >= 0xC0 && c < 0xE0) {
                valor = ((c & 0x1Fu) << 6) | (b(i + 1) & 0x3F);
                tamanho = 2;
            } else if (c >= 0xC0 && c < 0xF0 && i + 2 < s.size()) {
                valor = ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
                tamanho = 3;
            } else if (c >= 0xC0 && c < 0xF8 && i + 3 < s.size()) {
                valor = ((c & 0x07u) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
                tamanho = 4;
            }
            // Some bytes are written alone as &#xNN;, and the next byte is then tried on its own.
            // These are a byte that starts no sequence fitting in the text, and a sequence that
            // decodes to a non-XML character such as U+FFFE.
            if (tamanho == 1 || !EhCaractereXml(valor)) {
                EscreverHex(FSaida, c);
                inicio = ++i;
                continue;
            }
            EscreverHex(FSaida, valor);
            i += tamanho;
            inicio = i;
        }
        FSaida.Escrever(s.substr(inicio));
    }

    // The content is split at each ]]>: a section ends after ]] and the next one begins with >. So
    // a]]>b becomes <![CDATA[a]]]]><![CDATA[>b]]>.
    void CData(std::string_view s)
    {
        // Empty content still writes an empty section.
        if (s.empty()) {
            FSaida.Escrever("<![CDATA[]]>");
            return;
        }
        std::size_t inicio = 0;
        for (std::size_t fim = s.find("]]>"); fim != std::string_view::npos; fim = s.find("]]>", inicio)) {
            FSaida.Escrever("<![CDATA[");
            FSaida.Escrever(s.substr(inicio, fim + 2 - inicio));
            FSaida.Escrever("]]>");
            inicio = fim + 2;
        }
        if (inicio < s.size()) {
            FSaida.Escrever("<![CDATA[");
            FSaida.Escrever(s.substr(inicio));
            FSaida.Escrever("]]>");
        }
    }

    TSaida& FSaida;
    bool FCodificacao;
    std::span<const TDeclaracaoExtra> FExtras;
    std::span<TMarca> FMarcas;
    // Either given by the caller or set by BuscarEm when the signed element is found.
    const TNoXml* FApice;
    // Depth inside the apex; while it is above 0, Diferente clears FIgual.
    int FDentroDoApice = 0;
    TBuscaAssinatura* FBusca;
    std::uint64_t FTamanhosBuscados = 0; // bit n: a name the search compares is n bytes long
    bool FCampos = false;                // no extra declaration, and marks only where the search puts them
    // Depth inside the search's pai, used to detect a nested one.
    int FDentroDoPai = 0;
    // Whether the apex's content, as saved, would match the canonical form, as far as these checks
    // see.
    bool FIgual = true;
    // Cleared by a forbidden control byte, or by U+FFFE or U+FFFF, in text or in attribute values.
    bool FBemFormado = true;
};

// ---- The canonical form -----------------------------------------------------------------------

using TMapaNs = std::vector<TNsXml>;

// Searches from the back, so the latest push wins. achado tells an undeclared prefix apart from
// one bound to an empty URI.
std::string_view UriEmEscopo(const TMapaNs& mapa, std::string_view prefixo, bool& achado)
{
    for (auto it = mapa.rbegin(); it != mapa.rend(); ++it) {
        if (it->prefixo == prefixo) {
            achado = true;
            return it->uri;
        }
    }
    achado = false;
    return {};
}

// Escapes the bytes that have the chosen class bit, using hexadecimal references. In an attribute
// a tab becomes &#x9;, and in text > becomes &gt;.
void EscreverCanonicoEscapado(TSaida& saida, std::string_view s, bool atributo)
{
    const unsigned char bit = atributo ? EscapaAtributoC14N : EscapaTextoC14N;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((Classes[c] & bit) == 0)
            continue;
        saida.Escrever(s.substr(inicio, i - inicio));
        switch (c) {
        case '&': saida.Escrever("&amp;"); break;
        case '<': saida.Escrever("&lt;"); break;
        case '>': saida.Escrever("&gt;"); break;
        case '"': saida.Escrever("&quot;"); break;
        case '\t': saida.Escrever("&#x9;"); break;
        case '\n': saida.Escrever("&#xA;"); break;
        default: saida.Escrever("&#xD;"); break;
        }
        inicio = i + 1;
    }
    saida.Escrever(s.substr(inicio));
}

// Attributes with no namespace have an empty URI and so sort first. The rest sort by URI, then by
// local name, all by byte comparison.
bool AtributoAntes(const TAtributoXml* a, const TAtributoXml* b)
{
    const std::string_view ua = a->ns != nullptr ? a->ns->uri : std::string_view();
    const std::string_view ub = b->ns != nullptr ? b->ns->uri : std::string_view();
    if (ua != ub)
        return ua < ub;
    return a->nome < b->nome;
}

class TCanonico
{
public:
    explicit TCanonico(TSaida& saida) : FSaida(saida) {}

    // soInicio stops the output after the apex's start tag.
    void Apice(const TNoXml* apice, bool soInicio)
    {
        // Every namespace in scope, the nearest declaration of each prefix, goes on the apex.
        TMapaNs emEscopo;
        // Walks from the apex up to the root. The first declaration met for a prefix is the
        // nearest one, and it shadows those above it.
        for (const TNoXml* n = apice; n != nullptr; n = n->pai) {
            for (const TDeclaracaoXml* d = n->declaracoes; d != nullptr; d = d->proximo) {
                bool achado = false;
                (void)UriEmEscopo(emEscopo, d->ns.prefixo, achado);
                if (!achado)
                    emEscopo.push_back(d->ns);
            }
        }
        std::vector<TNsXml> escritos;
        // The xml prefix bound to its own namespace, and an empty default declaration, are in
        // scope but are not written.
        for (const TNsXml& ns : emEscopo)
            if (!(ns.prefixo == "xml" && ns.uri == NamespaceXml) && !(ns.prefixo.empty() && ns.uri.empty()))
                escritos.push_back(ns);
        // The xml: attributes of the ancestors outside the subset are carried onto the apex.
        std::vector<const TAtributoXml*> atributos;
        for (const TAtributoXml* a = apice->atributos; a != nullptr; a = a->proximo)
            atributos.push_back(a);
        // Nearest ancestor first, so a closer xml: attribute shadows one further up, and one on
        // the apex shadows both.
        for (const TNoXml* n = apice->pai; n != nullptr; n = n->pai) {
            for (const TAtributoXml* a = n->atributos; a != nullptr; a = a->proximo) {
                if (a->ns == nullptr || a->ns->uri != NamespaceXml)
                    continue;
                const bool presente = std::any_of(atributos.begin(), atributos.end(), [a](const TAtributoXml* b) {
                    return b->ns != nullptr && b->ns->uri == NamespaceXml && b->nome == a->nome;
                });
                if (!presente)
                    atributos.push_back(a);
            }
        }
        // UriEmEscopo takes the last match, so the nearest-first list is reversed before the
        // children use it.
        std::reverse(emEscopo.begin(), emEscopo.end());
        Abertura(apice, escritos, atributos);
        if (soInicio)
            return;
        Conteudo(apice, emEscopo);
        Fechamento(apice);
    }

private:
    void Abertura(const TNoXml* no, std::vector<TNsXml>& declaracoes, std::vector<const TAtributoXml*>& atributos)
    {
        // The default namespace has the empty prefix and so goes first. The stable sort keeps
        // attributes with equal keys in their document order.
        std::sort(declaracoes.begin(), declaracoes.end(),
                  [](const TNsXml& a, const TNsXml& b) { return a.prefixo < b.prefixo; });
        std::stable_sort(atributos.begin(), atributos.end(), AtributoAntes);
        FSaida.Escrever('<');
        EscreverNome(FSaida, no->ns, no->nome);
        for (const TNsXml& ns : declaracoes)
            EscreverDeclaracao(FSaida, ns);
        for (const TAtributoXml* a : atributos) {
            FSaida.Escrever(' ');
            EscreverNome(FSaida, a->ns, a->nome);
            FSaida.Escrever("=\"");
            EscreverCanonicoEscapado(FSaida, a->valor, true);
            FSaida.Escrever('"');
        }
        FSaida.Escrever('>');
    }

    void Fechamento(const TNoXml* no)
    {
        FSaida.Escrever("</");
        EscreverNome(FSaida, no->ns, no->nome);
        FSaida.Escrever('>');
    }

    // The children of an element whose namespaces in scope are `doPai`.
    void Conteudo(const TNoXml* pai, const TMapaNs& doPai)
    {
        // An element's own conteudo comes before its children, as it does in the saved form.
        EscreverCanonicoEscapado(FSaida, pai->conteudo, false);
        for (const TNoXml* no = pai->primeiro; no != nullptr; no = no->proximo) {
            switch (no->tipo) {
            case TTipoNoXml::Texto:
            case TTipoNoXml::CData:
                EscreverCanonicoEscapado(FSaida, no->conteudo, false);
                break;
            // Comments are not part of the canonical form.
            case TTipoNoXml::Comentario:
                break;
            case TTipoNoXml::Instrucao: {
                FSaida.Escrever("<?");
                FSaida.Escrever(no->nome);
                if (!no->conteudo.empty()) {
                    FSaida.Escrever(' ');
                    const std::string_view c = no->conteudo;
                    std::size_t inicio = 0;
                    for (std::size_t i = 0; i < c.size(); ++i) {
                        // Only a carriage return in an instruction's content is escaped.
                        if (c[i] == '\r') {
                            FSaida.Escrever(c.substr(inicio, i - inicio));
                            FSaida.Escrever("&#xD;");
                            inicio = i + 1;
                        }
                    }
                    FSaida.Escrever(c.substr(inicio));
                }
                FSaida.Escrever("?>");
                break;
            }
            case TTipoNoXml::Elemento: {
                // A declaration is written where it changes what the parent has in scope.
                TMapaNs emEscopo = doPai;
                std::vector<TNsXml> escritos;
                // Every declaration extends the scope that the children see, even one that is not
                // written.
                for (const TDeclaracaoXml* d = no->declaracoes; d != nullptr; d = d->proximo) {
                    if (d->ns.prefixo == "xml" && d->ns.uri == NamespaceXml)
                        continue;
                    bool achado = false;
                    const std::string_view herdado = UriEmEscopo(doPai, d->ns.prefixo, achado);
                    // xmlns="" is written only to undo an inherited non-empty default. Under
                    // xmlns="u" it is written; with no default above, or an empty one, it is not.
                    const bool vazioSemHeranca = d->ns.prefixo.empty() && d->ns.uri.empty() && (!achado || herdado.empty());
                    // Any other declaration is written when its prefix is new or bound to another
                    // URI. Redeclaring the same URI is dropped.
                    if ((!achado || herdado != d->ns.uri) && !vazioSemHeranca)
                        escritos.push_back(d->ns);
                    emEscopo.push_back(d->ns);
                }
                std::vector<const TAtributoXml*> atributos;
                // Unlike the apex, a descendant gets only its own attributes.
                for (const TAtributoXml* a = no->atributos; a != nullptr; a = a->proximo)
                    atributos.push_back(a);
                Abertura(no, escritos, atributos);
                Conteudo(no, emEscopo);
                Fechamento(no);
                break;
            }
            }
        }
    }

    TSaida& FSaida;
};

} // namespace

// Appends the saved form of the tree to saida and returns two flags: whether the apex's content
// matches the canonical form, and whether the output is well-formed. With a null apex the first
// flag stays true, since Diferente never fires.
TResultado Escrever(const TNoXml* raiz, bool codificacaoDeclarada, QByteArray& saida,
                    std::span<const TDeclaracaoExtra> extras, std::span<TMarca> marcas, const TNoXml* apice)
{
    // destino is destroyed on return, after the flags are read, and that cuts saida back to what
    // was written.
    TSaida destino(saida);
    TEscritor escritor(destino, codificacaoDeclarada, extras, marcas, apice);
    escritor.No(raiz);
    return {escritor.IgualAoCanonico(), escritor.BemFormado()};
}

// Runs the search while writing. Once the signed element is found it becomes the apex, and
// busca.marcas get their offsets into saida.
TResultado EscreverParaAssinar(const TNoXml* raiz, bool codificacaoDeclarada, QByteArray& saida,
                               TBuscaAssinatura& busca)
{
    TSaida destino(saida);
    TEscritor escritor(destino, codificacaoDeclarada, {}, busca.marcas, nullptr, &busca);
    escritor.No(raiz);
    return {escritor.IgualAoCanonico(), escritor.BemFormado()};
}

// Appends the canonical form of the apex subtree to saida.
void EscreverCanonico(const TNoXml* apice, QByteArray& saida)
{
    TSaida destino(saida);
    TCanonico(destino).Apice(apice, false);
}

// Appends only the apex's canonical start tag, with its inherited namespaces and xml: attributes.
void EscreverInicioCanonico(const TNoXml* apice, QByteArray& saida)
{
    TSaida destino(saida);
    TCanonico(destino).Apice(apice, true);
}

} // namespace EscritaXml
