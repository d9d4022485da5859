/*
 * Checks a parsed XML tree against a schema file compiled into rules, keeping one compiled schema
 * per absolute path in a process-wide cache that is rebuilt when the file's modification time or
 * size changes. `TPercurso` walks the tree from the root: it resolves each element's namespace
 * through a stack of in-scope declarations, matches the element's children greedily against the
 * content model while recording each child's declaration, and only then descends into each child.
 * Simple values are judged by whitespace rule, base type, length, enumerations and patterns, and
 * ID values must be distinct across the whole document. False means the tree was not shown valid,
 * including where the compiled schema does not cover a construct.
 */
#include "nfe/model/xml/esquema/TValidadorArvoreXsd.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "nfe/model/xml/TNoXml.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/model/xml/esquema/TEsquemaCompilado.h"

namespace {

// A cache entry; the modification time and size identify the file version it was built from. It is
// kept even when compiling gave nothing, so an uncovered file is not compiled again on each call.
struct TEsquemaEmCache
{
    std::unique_ptr<TEsquemaCompilado> esquema; // nothing: the file is not one this compiler covers
    QDateTime modificado;
    qint64 tamanho = -1;
};

// Guards `cache`. Entries are shared pointers to const, so a caller keeps using an entry after it
// is replaced or the cache is cleared.
std::mutex trava;
std::map<QString, std::shared_ptr<const TEsquemaEmCache>> cache;

// Returns nothing for an empty name or a path that is not a regular file. Compilation runs under
// the lock, so concurrent callers for any path wait for it.
std::shared_ptr<const TEsquemaEmCache> Esquema(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    if (arquivo.isEmpty() || !info.isFile())
        return nullptr;
    const QString caminho = info.absoluteFilePath();
    std::lock_guard<std::mutex> guarda(trava);
    // The first lookup of a path creates an empty slot, which the check below treats as a miss.
    auto& item = cache[caminho];
    if (item && item->modificado == info.lastModified() && item->tamanho == info.size())
        return item;
    auto novo = std::make_shared<TEsquemaEmCache>();
    novo->modificado = info.lastModified();
    novo->tamanho = info.size();
    novo->esquema = TEsquemaCompilado::Compilar(QFile::encodeName(caminho).toStdString());
    item = novo;
    return item;
}

// True only for XML whitespace; an empty view is true.
bool SoEspacos(std::string_view t)
{
    for (const char c : t)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// Where c is in t, or npos: names and values are short, a plain loop beats a library call.
std::size_t Posicao(std::string_view t, char c)
{
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == c)
            return i;
    return std::string_view::npos;
}

// Accepts canonical Base64 with no embedded whitespace and at most two trailing '='. For "TWE=":
// n=4, pad=1, 'E' passes the check, octets = 4/4*3-1 = 2.
bool Base64(std::string_view v, long& octetos)
{
    const std::size_t n = v.size();
    if (n == 0 || n % 4 != 0)
        return false;
    std::size_t pad = 0;
    while (pad < 2 && v[n - 1 - pad] == '=')
        ++pad;
    for (std::size_t i = 0; i < n - pad; ++i) {
        const char c = v[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    // Before padding, only characters whose unused low bits are zero are accepted.
    if (pad == 2 && std::string_view("AQgw").find(v[n - 3]) == std::string_view::npos)
        return false;
    if (pad == 1 && std::string_view("AEIMQUYcgkosw048").find(v[n - 2]) == std::string_view::npos)
        return false;
    octetos = static_cast<long>(n / 4 * 3 - pad);
    return true;
}

// ASCII letters, digits, '.', '-' and '_' only.
bool CaractereDeNome(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// The URIs taken as shown: "#name", or "scheme://" followed by plain path characters and at most
// one fragment.
bool UriSimples(std::string_view v)
{
    // A lone "#" falls through to the "://" search, which fails.
    if (v.size() >= 2 && v[0] == '#')
        return std::all_of(v.begin() + 1, v.end(), CaractereDeNome);
    const std::size_t p = v.find("://");
    if (p == std::string_view::npos || p == 0)
        return false;
    // The scheme must be one or more lowercase ASCII letters.
    for (std::size_t i = 0; i < p; ++i)
        if (!(v[i] >= 'a' && v[i] <= 'z'))
            return false;
    int fragmentos = 0;
    for (std::size_t i = p + 3; i < v.size(); ++i) {
        if (v[i] == '#')
            ++fragmentos;
        else if (!CaractereDeNome(v[i]) && v[i] != '/')
            return false;
    }
    return fragmentos <= 1 && v.size() > p + 3;
}

bool Digito(char c)
{
    return c >= '0' && c <= '9';
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "ção" is 5 bytes and gives
// 3.
long Caracteres(std::string_view v)
{
    long n = 0;
    for (const char c : v)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// One walk over one document. `FFilhos` is a stack of sibling lists: each `Elemento` call appends
// its children from `base` and truncates back to `base` before returning, on success or failure.
class TPercurso
{
public:
    explicit TPercurso(const TEsquemaCompilado& e) : FE(e) {}

    // The root needs a global declaration. `FIds` holds views into the tree, so the tree must
    // outlive the walk.
    bool Documento(const TNoXml* raiz)
    {
        if (raiz == nullptr || raiz->tipo != TTipoNoXml::Elemento)
            return false;
        const TNome nome = Nome(raiz);
        const TElementoXsd* d = FE.Global(nome.uri, nome.local);
        if (d == nullptr)
            return false;
        const std::size_t antes = Entrar(raiz);
        const bool ok = Elemento(raiz, *d);
        FEscopo.resize(antes);
        if (!ok)
            return false;
        // Sorting puts equal IDs next to each other, so `adjacent_find` finds any duplicate.
        std::sort(FIds.begin(), FIds.end());
        return std::adjacent_find(FIds.begin(), FIds.end()) == FIds.end();
    }

private:
    struct TNome
    {
        std::string_view uri;
        std::string_view local;
    };
    // A child: its node, name, the number of its namespace among the schema's (-1: none of them)
    // and the declaration the content model gave it.
    
    struct TFilho
    {
        const TNoXml* no;
        TNome nome;
        int uri;
        const TElementoXsd* decl;
    };

    // Remembers the last lookup by identity of the view (same pointer and size), so siblings whose
    // URI views share one buffer skip the schema lookup; equal text in another buffer is simply
    // looked up again.
    int NumeroDoUri(std::string_view uri)
    {
        if (uri.data() == FUltimoUri.data() && uri.size() == FUltimoUri.size())
            return FUltimoNumero;
        FUltimoUri = uri;
        FUltimoNumero = FE.NumeroDoUri(uri);
        return FUltimoNumero;
    }

    // Pushes the element's declarations, except the "xml" prefix, and returns the old size for the
    // caller to resize back to.
    std::size_t Entrar(const TNoXml* no)
    {
        const std::size_t antes = FEscopo.size();
        for (const TDeclaracaoXml* d = no->declaracoes; d != nullptr; d = d->proximo)
            if (d->ns.prefixo != "xml")
                FEscopo.push_back(d->ns);
        return antes;
    }

    // The namespace and local name a parser would report for the element, its own declarations
    // counted.
    TNome Nome(const TNoXml* no) const
    {
        // The prefix comes from the node's namespace when it has a non-empty one, otherwise from a
        // "prefix:local" name.
        std::string_view prefixo;
        std::string_view local = no->nome;
        if (no->ns != nullptr && !no->ns->prefixo.empty()) {
            prefixo = no->ns->prefixo;
        } else if (const std::size_t p = Posicao(local, ':'); p != std::string_view::npos) {
            prefixo = local.substr(0, p);
            local = local.substr(p + 1);
        }
        if (prefixo == "xml")
            return {"http://www.w3.org/XML/1998/namespace", local};
        // The element's own declarations win over the inherited ones, which are searched innermost
        // first; an unbound prefix gives an empty URI.
        for (const TDeclaracaoXml* d = no->declaracoes; d != nullptr; d = d->proximo)
            if (d->ns.prefixo == prefixo)
                return {d->ns.uri, local};
        for (auto it = FEscopo.rbegin(); it != FEscopo.rend(); ++it)
            if (it->prefixo == prefixo)
                return {it->uri, local};
        return {{}, local};
    }

    // Rejects values that are not already in the form the whitespace rule produces instead of
    // normalizing them: "replace" forbids tab, CR and LF, and "collapse" also forbids double,
    // leading and trailing spaces.
    bool Valor(const TTipoSimplesXsd& t, std::string_view v)
    {
        if (!t.coberto)
            return false;
        using E = TTipoSimplesXsd::TEspaco;
        if (t.espaco != E::Preservar) {
            if (v.find_first_of("\t\r\n") != std::string_view::npos)
                return false;
            if (t.espaco == E::Colapsar
                && (v.find("  ") != std::string_view::npos || (!v.empty() && (v.front() == ' ' || v.back() == ' '))))
                return false;
        }
        // -1 means not yet measured. Base64 sets it to the decoded octets, so length facets count
        // bytes there and code points for the other bases.
        long tamanho = -1;
        switch (t.base) {
        case TTipoSimplesXsd::TBase::Texto:
            break;
        case TTipoSimplesXsd::TBase::Uri:
            if (!UriSimples(v))
                return false;
            break;
        case TTipoSimplesXsd::TBase::Base64:
            if (!Base64(v, tamanho))
                return false;
            break;
        case TTipoSimplesXsd::TBase::AnoMes:
            // "YYYY-MM" only (no sign, no zone): compared as text with the lower bound.
            if (v.size() != 7 || v[4] != '-' || !std::all_of(v.begin(), v.begin() + 4, Digito) || !Digito(v[5])
                || !Digito(v[6]) || v.substr(5) < "01" || v.substr(5) > "12" || v.substr(0, 4) == "0000"
                || (!t.minimoInclusivo.empty() && v < t.minimoInclusivo))
                return false;
            break;
        case TTipoSimplesXsd::TBase::Id:
            if (v.empty() || !((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z') || v[0] == '_')
                || !std::all_of(v.begin(), v.end(), CaractereDeNome))
                return false;
            // Recorded for the document-wide uniqueness check in `Documento`.
            FIds.push_back(v);
            break;
        }
        if (t.tamanhoMinimo >= 0 || t.tamanhoMaximo >= 0) {
            if (tamanho < 0)
                tamanho = Caracteres(v);
            if (tamanho < t.tamanhoMinimo || (t.tamanhoMaximo >= 0 && tamanho > t.tamanhoMaximo))
                return false;
        }
        // Each group must contain the value (groups are all required, members are alternatives);
        // patterns work the same way below.
        for (const auto& grupo : t.enumeracoes)
            if (std::find(grupo.begin(), grupo.end(), v) == grupo.end())
                return false;
        for (const auto& grupo : t.padroes)
            if (std::none_of(grupo.begin(), grupo.end(), [v](const TExpressaoXsd* e) { return e->Casa(v); }))
                return false;
        return true;
    }

    // Declared attributes seen are kept as bits of one 64-bit mask, hence the limit of 64. Any
    // prefixed or namespaced attribute, an undeclared one or a repeated name fails, and each
    // required one must be seen.
    bool Atributos(const TNoXml* no, const TTipoComplexoXsd& t)
    {
        std::uint64_t vistos = 0;
        if (t.atributos.size() > 64)
            return false;
        for (const TAtributoXml* a = no->atributos; a != nullptr; a = a->proximo) {
            if (a->ns != nullptr || Posicao(a->nome, ':') != std::string_view::npos)
                return false;
            std::size_t i = 0;
            while (i < t.atributos.size() && t.atributos[i].nome != a->nome)
                ++i;
            if (i == t.atributos.size() || (vistos & (std::uint64_t(1) << i)) != 0)
                return false;
            vistos |= std::uint64_t(1) << i;
            const TAtributoXsd& d = t.atributos[i];
            // A fixed value is compared as raw text before the type check.
            if ((d.temFixo && a->valor != d.fixo) || !Valor(*d.tipo, a->valor))
                return false;
        }
        for (std::size_t i = 0; i < t.atributos.size(); ++i)
            if (t.atributos[i].obrigatorio && (vistos & (std::uint64_t(1) << i)) == 0)
                return false;
        return true;
    }

    // The element's text as one value: its own text and its text and CDATA children; false for
    // anything else but comments and processing instructions.
    bool TextoSimples(const TNoXml* no, std::string_view& texto)
    {
        // With a single non-empty piece the view points straight into the node; only a second
        // piece copies into the shared `FTexto`, so the result stays valid only until the next
        // call.
        texto = no->conteudo;
        int pedacos = texto.empty() ? 0 : 1;
        for (const TNoXml* f = no->primeiro; f != nullptr; f = f->proximo) {
            if (f->tipo == TTipoNoXml::Comentario || f->tipo == TTipoNoXml::Instrucao || f->conteudo.empty())
                continue;
            if (f->tipo != TTipoNoXml::Texto && f->tipo != TTipoNoXml::CData)
                return false;
            if (pedacos == 0) {
                texto = f->conteudo;
            } else {
                if (pedacos == 1)
                    FTexto.assign(texto);
                FTexto.append(f->conteudo);
                texto = FTexto;
            }
            ++pedacos;
        }
        return true;
    }

    bool Elemento(const TNoXml* no, const TElementoXsd& d)
    {
        if (!d.coberto)
            return false;
        if (d.simples != nullptr) {
            std::string_view texto;
            // An element of simple type may carry no attributes.
            return no->atributos == nullptr && TextoSimples(no, texto) && Valor(*d.simples, texto);
        }
        const TTipoComplexoXsd& t = *d.complexo;
        if (!t.coberto || !Atributos(no, t))
            return false;
        switch (t.conteudo) {
        case TTipoComplexoXsd::TConteudo::Simples: {
            std::string_view texto;
            return TextoSimples(no, texto) && Valor(*t.simples, texto);
        }
        case TTipoComplexoXsd::TConteudo::Vazio:
            if (!no->conteudo.empty())
                return false;
            for (const TNoXml* f = no->primeiro; f != nullptr; f = f->proximo)
                if (f->tipo != TTipoNoXml::Comentario && f->tipo != TTipoNoXml::Instrucao)
                    return false;
            return true;
        case TTipoComplexoXsd::TConteudo::Elementos:
            break;
        }
        // In element-only content the element's own text must be whitespace, and any CDATA child
        // or non-whitespace text child fails.
        if (!SoEspacos(no->conteudo))
            return false;
        const std::size_t base = FFilhos.size();
        for (const TNoXml* f = no->primeiro; f != nullptr; f = f->proximo) {
            if (f->tipo == TTipoNoXml::Elemento)
            {
                const TNome nome = Nome(f);
                FFilhos.push_back({f, nome, NumeroDoUri(nome.uri), nullptr});
            }
            else if (f->tipo == TTipoNoXml::CData || (f->tipo == TTipoNoXml::Texto && !SoEspacos(f->conteudo)))
                return Sair(base);
        }
        FFim = FFilhos.size();
        FPos = base;
        // Every child must be consumed by the model, not just a prefix of them.
        if (!Casar(t.modelo) || FPos != FFim)
            return Sair(base);
        // Saved locally because the recursive calls below overwrite `FFim` and `FPos` and push
        // their own children above `fim`.
        const std::size_t fim = FFim;
        // Children are validated only after the whole list matched, since matching is what assigns
        // each child's declaration.
        for (std::size_t i = base; i < fim; ++i) {
            const TNoXml* filho = FFilhos[i].no;
            const TElementoXsd* decl = FFilhos[i].decl;
            const std::size_t antes = Entrar(filho);
            const bool ok = Elemento(filho, *decl);
            FEscopo.resize(antes);
            if (!ok)
                return Sair(base);
        }
        // Checked after the children are validated, so each child's `decl` is known.
        for (const std::string& unico : d.unicos)
            if (!Unicos(base, fim, unico))
                return Sair(base);
        FFilhos.resize(base);
        return true;
    }

    // Drops this level's children so the stack stays balanced on failure.
    bool Sair(std::size_t base)
    {
        FFilhos.resize(base);
        return false;
    }

    // No two children hold the same value of the attribute (compared as text: only for types
    // whose values are their text).
    bool Unicos(std::size_t base, std::size_t fim, const std::string& nome)
    {
        FValores.clear();
        for (std::size_t i = base; i < fim; ++i) {
            for (const TAtributoXml* a = FFilhos[i].no->atributos; a != nullptr; a = a->proximo) {
                if (a->nome != nome)
                    continue;
                const TTipoComplexoXsd* tipo = FFilhos[i].decl->complexo;
                if (tipo == nullptr)
                    return false;
                const TAtributoXsd* decl = nullptr;
                for (const TAtributoXsd& x : tipo->atributos)
                    if (x.nome == nome)
                        decl = &x;
                if (decl == nullptr
                    || (decl->tipo->base != TTipoSimplesXsd::TBase::Texto && decl->tipo->base != TTipoSimplesXsd::TBase::Uri))
                    return false;
                FValores.push_back(a->valor);
            }
        }
        std::sort(FValores.begin(), FValores.end());
        return std::adjacent_find(FValores.begin(), FValores.end()) == FValores.end();
    }

    static bool Igual(std::string_view a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    // Same namespace number and same local name.
    static bool Mesmo(const TFilho& f, const TElementoXsd* d) { return f.uri == d->numeroUri && Igual(f.nome.local, d->nome); }

    // Whether the current child is in the particle's set of possible first elements; false once
    // all children are used.
    bool Comeca(const TParticulaXsd& p) const
    {
        if (FPos >= FFim)
            return false;
        const TFilho& f = FFilhos[FPos];
        return std::any_of(p.primeiros.begin(), p.primeiros.end(), [&](const TElementoXsd* d) { return Mesmo(f, d); });
    }

    // Matches the particle at FPos, taking each element as soon as it can (the schema's models
    // are deterministic). False when that reading fails, whatever another reading would give.
    bool CasarElemento(const TParticulaXsd& p)
    {
        // A negative maximum is unbounded. With minimum 1, maximum 2 and three matching siblings,
        // two are taken and the third is left for the next particle.
        int n = 0;
        while ((p.maximo < 0 || n < p.maximo) && FPos < FFim && Mesmo(FFilhos[FPos], p.elemento)) {
            FFilhos[FPos++].decl = p.elemento;
            ++n;
        }
        return n >= p.minimo;
    }

    // A group repeats until its maximum; once the minimum is met it stops when the current child
    // cannot start it.
    bool Casar(const TParticulaXsd& p)
    {
        if (p.tipo == TParticulaXsd::TTipo::Elemento)
            return CasarElemento(p);
        int n = 0;
        while (p.maximo < 0 || n < p.maximo) {
            if (n >= p.minimo && !Comeca(p))
                break;
            const std::size_t antes = FPos;
            if (!UmaVez(p))
                return false;
            ++n;
            // An iteration that consumed nothing can only repeat identically, so the minimum
            // counts as met: a group of optional elements with minimum 3 and no children gives
            // true.
            if (FPos == antes) {
                n = std::max(n, p.minimo);
                break;
            }
        }
        return n >= p.minimo;
    }

    bool UmaVez(const TParticulaXsd& p)
    {
        if (p.tipo == TParticulaXsd::TTipo::Sequencia) {
            for (const TParticulaXsd& f : p.filhos)
                if (!(f.tipo == TParticulaXsd::TTipo::Elemento ? CasarElemento(f) : Casar(f)))
                    return false;
            return true;
        }
        // A choice takes the first alternative that can start with the current child, or else the
        // first one that may match nothing.
        for (const TParticulaXsd& f : p.filhos)
            if (Comeca(f))
                return Casar(f);
        for (const TParticulaXsd& f : p.filhos)
            if (f.anulavel)
                return Casar(f);
        return false;
    }

    // The compiled schema must outlive the walk.
    const TEsquemaCompilado& FE;
    std::vector<TNsXml> FEscopo;
    std::vector<TFilho> FFilhos;
    std::size_t FPos = 0;
    std::size_t FFim = 0;
    std::vector<std::string_view> FIds;
    std::vector<std::string_view> FValores;
    std::string FTexto;
    std::string_view FUltimoUri {"", 0};
    int FUltimoNumero = -1;
};

} // namespace

// Each call builds a new walk, so calls share only the schema cache.
bool TValidadorArvoreXsd::Valido(const TXmlDocumento& documento, const QString& arquivoSchema)
{
    const std::shared_ptr<const TEsquemaEmCache> esquema = Esquema(arquivoSchema);
    if (!esquema || !esquema->esquema)
        return false;
    TPercurso percurso(*esquema->esquema);
    return percurso.Documento(documento.Raiz().no());
}

// Entries still held by a running validation stay alive until it ends.
void TValidadorArvoreXsd::LimparCache()
{
    std::lock_guard<std::mutex> guarda(trava);
    cache.clear();
}
