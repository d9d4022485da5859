/*
 * Reads an XSD file and every file it includes or imports with libxml2, then turns the global
 * element declarations into the linked structures of TEsquemaCompilado. Carregar must run first:
 * it parses each file once, checks its root and namespace, and indexes top-level elements and
 * types by namespace and local name. CompilarGlobais then compiles each global element, pulling in
 * types, particles and local elements on demand, memoised by XML node so that shared or recursive
 * definitions yield one object. A construct outside the handled subset marks the type or element
 * holding it as not covered, while a file of an unknown shape makes Carregar fail.
 */
#include "nfe/model/xml/esquema/TEsquemaCompilado.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// Namespace URI that EhXsd and Filhos require of schema elements, and that Resolver results are
// compared with to recognise built-in types.
constexpr std::string_view NsXsd = "http://www.w3.org/2001/XMLSchema";

// A null libxml2 string becomes an empty view, so a missing name or namespace compares as empty
// instead of being dereferenced.
std::string_view Texto(const xmlChar* t)
{
    return t != nullptr ? std::string_view(reinterpret_cast<const char*>(t)) : std::string_view();
}

// Matches by namespace URI, not by prefix, so xs:, xsd: or a default namespace all count;
// non-element nodes never match.
bool EhXsd(const xmlNode* no, std::string_view nome)
{
    return no->type == XML_ELEMENT_NODE && no->ns != nullptr && Texto(no->ns->href) == NsXsd && Texto(no->name) == nome;
}

std::optional<std::string> Atributo(const xmlNode* no, const char* nome)
{
    // xmlGetNoNsProp reads only an attribute without namespace and returns a copy owned by the
    // caller, hence the free after copying it into the string.
    xmlChar* v = xmlGetNoNsProp(no, reinterpret_cast<const xmlChar*>(nome));
    if (v == nullptr)
        return std::nullopt;
    std::string r(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return r;
}

// Only the given attributes (in no namespace) are on the node.
bool SoAtributos(const xmlNode* no, std::initializer_list<std::string_view> permitidos)
{
    // An attribute in any namespace is skipped, so only no-namespace names are checked against the
    // list.
    for (const xmlAttr* a = no->properties; a != nullptr; a = a->next) {
        if (a->ns != nullptr)
            continue;
        bool ok = false;
        for (std::string_view p : permitidos)
            ok = ok || Texto(a->name) == p;
        if (!ok)
            return false;
    }
    return true;
}

// The schema children of a node, annotations left out; nothing when a child is not of the schema
// language.
std::optional<std::vector<const xmlNode*>> Filhos(const xmlNode* no)
{
    std::vector<const xmlNode*> r;
    for (const xmlNode* f = no->children; f != nullptr; f = f->next) {
        // Text and comment nodes, such as whitespace between declarations, are ignored; an element
        // from any other namespace rejects the whole list.
        if (f->type != XML_ELEMENT_NODE)
            continue;
        if (f->ns == nullptr || Texto(f->ns->href) != NsXsd)
            return std::nullopt;
        if (Texto(f->name) != "annotation")
            r.push_back(f);
    }
    return r;
}

// minOccurs/maxOccurs; false where written otherwise than as a number or "unbounded".
bool Ocorrencias(const xmlNode* no, int& minimo, int& maximo)
{
    // At most six digits, so atoi stays below 1000000 and cannot overflow int; signs, spaces and
    // empty text are refused.
    auto numero = [](const std::string& s, int& n) {
        if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        n = std::atoi(s.c_str());
        return true;
    };
    minimo = 1;
    maximo = 1;
    if (const auto m = Atributo(no, "minOccurs"); m && !numero(*m, minimo))
        return false;
    if (const auto m = Atributo(no, "maxOccurs")) {
        if (*m == "unbounded")
            maximo = -1;
        else if (!numero(*m, maximo))
            return false;
    }
    // A maximum below the minimum is refused: maxOccurs="0" alone gives 1 > 0 and fails, while
    // minOccurs="0" maxOccurs="0" passes.
    return maximo < 0 || maximo >= minimo;
}

} // namespace

// Holds the parsed files and lookup tables while one TEsquemaCompilado is filled, writing straight
// into its deques through the friend declaration; deque growth keeps earlier entries at their
// addresses, so the pointers linking them stay valid. The xmlNode pointers kept in its maps point
// into documents it frees on destruction, so they are valid only while it lives, and copying is
// deleted because each document is freed once.
class TCompiladorXsd
{
public:
    explicit TCompiladorXsd(TEsquemaCompilado& e) : FE(e) {}
    ~TCompiladorXsd()
    {
        for (auto& [caminho, arquivo] : FArquivos)
            xmlFreeDoc(arquivo.doc);
    }
    TCompiladorXsd(const TCompiladorXsd&) = delete;
    TCompiladorXsd& operator=(const TCompiladorXsd&) = delete;

    bool Carregar(const std::filesystem::path& caminho, const std::string* nsEsperado, bool incluido = false)
    {
        std::error_code erro;
        // The canonical path is the key, so a file reached through different relative paths, or
        // again through an include cycle, is read once.
        const std::string chave = std::filesystem::weakly_canonical(caminho, erro).string();
        if (erro)
            return false;
        // A file already seen is not reloaded; it only has to be in the namespace the new include
        // or import expects (any, for the root).
        if (const auto it = FArquivos.find(chave); it != FArquivos.end())
            return nsEsperado == nullptr || it->second.tns == *nsEsperado;
        // NONET keeps libxml2 from fetching anything over the network; errors are silenced and a
        // file that fails to parse just yields false.
        xmlDocPtr doc = xmlReadFile(chave.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
        if (doc == nullptr)
            return false;
        // The entry is stored before the checks below, so the destructor frees the document even
        // when a check fails, and a cycle back to this file finds it.
        TArquivo& arquivo = FArquivos[chave];
        arquivo.doc = doc;
        const xmlNode* raiz = xmlDocGetRootElement(doc);
        if (raiz == nullptr || !EhXsd(raiz, "schema"))
            return false;
        arquivo.tns = Atributo(raiz, "targetNamespace").value_or(std::string());
        // Lets Resolver find a node's file, and so its chameleon state, from the node's document.
        FPorDocumento[doc] = &arquivo;
        // An included file without a namespace takes the including one's (its names in no
        // namespace become names in that one).
        if (arquivo.tns.empty() && nsEsperado != nullptr && !nsEsperado->empty() && incluido) {
            arquivo.tns = *nsEsperado;
            arquivo.camaleao = true;
        }
        // Decides in Particula whether local elements of this file get the target namespace.
        arquivo.qualificado = Atributo(raiz, "elementFormDefault").value_or("unqualified") == "qualified";
        // Only unqualified local attributes are handled; Atributos keeps a bare name for each
        // attribute.
        if (Atributo(raiz, "attributeFormDefault").value_or("unqualified") != "unqualified")
            return false;
        if (nsEsperado != nullptr && arquivo.tns != *nsEsperado)
            return false; // an include without the namespace, or an import of another one
        const auto filhos = Filhos(raiz);
        if (!filhos)
            return false;
        for (const xmlNode* f : *filhos) {
            const std::string_view tipo = Texto(f->name);
            const std::optional<std::string> local = Atributo(f, "schemaLocation");
            if (tipo == "include" || tipo == "import") {
                // An include must share this file's namespace (possibly through the chameleon
                // rule); an import must match its namespace attribute, an absent one meaning no
                // namespace. The location is resolved against the including file's directory, and
                // a missing one fails.
                const std::string ns = tipo == "include" ? arquivo.tns : Atributo(f, "namespace").value_or(std::string());
                if (!local || !Carregar(caminho.parent_path() / *local, &ns, tipo == "include"))
                    return false;
            } else if (tipo == "element" || tipo == "complexType" || tipo == "simpleType") {
                const std::optional<std::string> nome = Atributo(f, "name");
                if (!nome)
                    return false;
                auto& mapa = tipo == "element" ? FElementosGlobais : FTiposGlobais;
                // Elements and types go to separate tables, so an element and a type of the same
                // name do not clash; a second definition of the same name replaces the first.
                mapa[{arquivo.tns, *nome}] = {f, &arquivo};
            } else if (tipo != "attribute" && tipo != "attributeGroup" && tipo != "group" && tipo != "notation") {
                return false; // redefine, override and the like
            }
        }
        return true;
    }

    void CompilarGlobais()
    {
        // Every indexed global element is compiled, even one nothing refers to; the memo in
        // ElementoGlobal returns the object already built for a ref compiled earlier.
        for (const auto& [nome, def] : FElementosGlobais)
            FE.FGlobais[nome] = ElementoGlobal(def.first, *def.second);
    }

private:
    // What Carregar learns about one file: its document, its effective target namespace, whether
    // local elements are qualified, and whether it took its namespace from an including file.
    struct TArquivo
    {
        xmlDocPtr doc = nullptr;
        std::string tns;
        bool qualificado = false;
        bool camaleao = false;
    };
    using TDefinicao = std::pair<const xmlNode*, const TArquivo*>;

    // A QName written on the node, resolved against its namespace declarations.
    std::optional<std::pair<std::string, std::string>> Resolver(const xmlNode* no, const std::string& qnome) const
    {
        // Finding the file by document tells whether unprefixed names here follow the chameleon
        // rule.
        const auto arquivo = FPorDocumento.find(no->doc);
        const bool camaleao = arquivo != FPorDocumento.end() && arquivo->second->camaleao;
        const std::size_t p = qnome.find(':');
        const std::string prefixo = p == std::string::npos ? std::string() : qnome.substr(0, p);
        const std::string local = p == std::string::npos ? qnome : qnome.substr(p + 1);
        // A null prefix asks libxml2 for the default namespace in scope on this node, so
        // declarations on ancestors are honoured for both forms.
        const xmlNs* ns = xmlSearchNs(no->doc, const_cast<xmlNode*>(no),
                                      prefixo.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefixo.c_str()));
        if (ns == nullptr && !prefixo.empty())
            return std::nullopt;
        // Without a default namespace, a chameleon file's unprefixed names belong to the including
        // namespace: type="TDec" becomes (that namespace, "TDec") rather than (empty, "TDec").
        if (ns == nullptr && camaleao)
            return std::make_pair(arquivo->second->tns, local);
        // Otherwise the name is in the default namespace, or in no namespace when none is
        // declared.
        return std::make_pair(ns != nullptr ? std::string(Texto(ns->href)) : std::string(), local);
    }

    // Each call adds a new not-covered type, so callers get a non-null pointer whose coberto is
    // false.
    TTipoSimplesXsd* NaoCoberto()
    {
        TTipoSimplesXsd& t = FE.FSimples.emplace_back();
        t.coberto = false;
        return &t;
    }

    // A simple type named by QName on the node: a built-in one or a global one.
    const TTipoSimplesXsd* SimplesPorNome(const xmlNode* no, const std::string& qnome)
    {
        const auto nome = Resolver(no, qnome);
        if (!nome)
            return NaoCoberto();
        if (nome->first == NsXsd) {
            // Built-ins are cached by local name, so every reference to xs:string shares one
            // object, not-covered ones included; the map slot is filled in below.
            auto& embutido = FEmbutidos[nome->second];
            if (embutido != nullptr)
                return embutido;
            TTipoSimplesXsd& t = FE.FSimples.emplace_back();
            // Only five built-ins are checked; xs:string keeps whitespace, the other four collapse
            // it, and any other built-in stays not covered.
            if (nome->second == "string") {
                t.base = TTipoSimplesXsd::TBase::Texto;
            } else if (nome->second == "anyURI") {
                t.base = TTipoSimplesXsd::TBase::Uri;
                t.espaco = TTipoSimplesXsd::TEspaco::Colapsar;
            } else if (nome->second == "base64Binary") {
                t.base = TTipoSimplesXsd::TBase::Base64;
                t.espaco = TTipoSimplesXsd::TEspaco::Colapsar;
            } else if (nome->second == "gYearMonth") {
                t.base = TTipoSimplesXsd::TBase::AnoMes;
                t.espaco = TTipoSimplesXsd::TEspaco::Colapsar;
            } else if (nome->second == "ID") {
                t.base = TTipoSimplesXsd::TBase::Id;
                t.espaco = TTipoSimplesXsd::TEspaco::Colapsar;
            } else {
                t.coberto = false;
            }
            return embutido = &t;
        }
        const auto it = FTiposGlobais.find(*nome);
        // A name resolving to a complex type, or to nothing, where a simple type is expected gives
        // a not-covered type.
        if (it == FTiposGlobais.end() || !EhXsd(it->second.first, "simpleType"))
            return NaoCoberto();
        return Simples(it->second.first);
    }

    const TTipoSimplesXsd* Simples(const xmlNode* no)
    {
        // Memoised by node, and the entry is registered before anything is read, so a type reached
        // again returns this same object instead of recursing.
        if (const auto it = FMemoSimples.find(no); it != FMemoSimples.end())
            return it->second;
        TTipoSimplesXsd& t = FE.FSimples.emplace_back();
        FMemoSimples[no] = &t;
        // The type stays not covered on every early return; only a complete success overwrites it.
        t.coberto = false;
        const auto filhos = Filhos(no);
        if (!SoAtributos(no, {"name", "id"}) || !filhos || filhos->size() != 1 || !EhXsd(filhos->front(), "restriction"))
            return &t;
        const xmlNode* restricao = filhos->front();
        const auto facetas = Filhos(restricao);
        if (!SoAtributos(restricao, {"base", "id"}) || !facetas)
            return &t;
        const TTipoSimplesXsd* base = nullptr;
        std::size_t inicio = 0;
        // The base is named by the base attribute or given as an inline simpleType in first
        // position, in which case facets start after it.
        if (const auto b = Atributo(restricao, "base")) {
            base = SimplesPorNome(restricao, *b);
        } else if (!facetas->empty() && EhXsd(facetas->front(), "simpleType")) {
            base = Simples(facetas->front());
            inicio = 1;
        }
        if (base == nullptr || !base->coberto)
            return &t;
        // Starting from a copy of the base makes each restriction keep the base's bounds,
        // enumerations and patterns, and add its own.
        TTipoSimplesXsd r = *base;
        std::vector<std::string> enumeracao;
        std::vector<const TExpressaoXsd*> padroes;
        for (std::size_t i = inicio; i < facetas->size(); ++i) {
            const xmlNode* f = (*facetas)[i];
            const std::string_view faceta = Texto(f->name);
            const std::optional<std::string> valor = Atributo(f, "value");
            if (!valor || !SoAtributos(f, {"value", "id", "fixed"}))
                return &t;
            if (faceta == "enumeration") {
                enumeracao.push_back(*valor);
            } else if (faceta == "pattern") {
                // Patterns are compiled once per text and shared across the schema; one outside
                // the supported syntax leaves the type not covered.
                auto& expressao = FE.FExpressoes[*valor];
                if (expressao == nullptr)
                    expressao = TExpressaoXsd::Compilar(*valor);
                if (expressao == nullptr)
                    return &t;
                padroes.push_back(expressao.get());
            } else if (faceta == "length" || faceta == "minLength" || faceta == "maxLength") {
                // At most nine digits, so atol fits a long; length and minLength raise the lower
                // bound, length and maxLength lower the upper one. Example: base maxLength 60
                // restricted by length 14 gives 14 to 14.
                if (valor->empty() || valor->size() > 9 || valor->find_first_not_of("0123456789") != std::string::npos)
                    return &t;
                const long n = std::atol(valor->c_str());
                if (faceta != "maxLength")
                    r.tamanhoMinimo = std::max(r.tamanhoMinimo, n);
                if (faceta != "minLength")
                    r.tamanhoMaximo = r.tamanhoMaximo < 0 ? n : std::min(r.tamanhoMaximo, n);
            } else if (faceta == "minInclusive" && r.base == TTipoSimplesXsd::TBase::AnoMes && valor->size() == 7
                       && (*valor)[4] == '-' && valor->find_first_not_of("0123456789-") == std::string::npos
                       && (r.minimoInclusivo.empty() || *valor > r.minimoInclusivo)) {
                // A YYYY-MM bound on gYearMonth compares correctly as text because the form is
                // fixed-width; it is kept only when it raises the inherited bound, and any other
                // minInclusive reaches the last branch and leaves the type not covered.
                r.minimoInclusivo = *valor;
            } else if (faceta == "whiteSpace") {
                using E = TTipoSimplesXsd::TEspaco;
                // The order Preservar < Substituir < Colapsar lets a step keep or tighten
                // whitespace handling but not loosen it: collapse over a collapsed base passes,
                // preserve over it fails.
                const E e = *valor == "preserve" ? E::Preservar : *valor == "replace" ? E::Substituir : E::Colapsar;
                if ((*valor != "preserve" && *valor != "replace" && *valor != "collapse") || e < r.espaco)
                    return &t;
                r.espaco = e;
            } else {
                return &t; // bounds, digits and the rest
            }
        }
        // An enumerated value the value-space comparison could read otherwise is not taken.
        for (const std::string& v : enumeracao)
            if (v.find_first_of("\t\n\r") != std::string::npos
                || (r.espaco == TTipoSimplesXsd::TEspaco::Colapsar && v.find(' ') != std::string::npos))
                return &t;
        // Empty lists are not added, so a step without enumerations or patterns imposes none.
        if (!enumeracao.empty())
            r.enumeracoes.push_back(std::move(enumeracao));
        if (!padroes.empty())
            r.padroes.push_back(std::move(padroes));
        r.coberto = true;
        // The finished type replaces the placeholder at the same address, so pointers already
        // handed out through the memo see the result.
        t = std::move(r);
        return &t;
    }

    bool Atributos(const std::vector<const xmlNode*>& nos, std::size_t inicio, TTipoComplexoXsd& tipo)
    {
        // Every node from inicio on must be a local xs:attribute; a reference, attribute group or
        // wildcard fails the whole list.
        for (std::size_t i = inicio; i < nos.size(); ++i) {
            const xmlNode* a = nos[i];
            if (!EhXsd(a, "attribute") || !SoAtributos(a, {"name", "type", "use", "fixed", "id"}))
                return false;
            const auto filhos = Filhos(a);
            if (!filhos)
                return false;
            TAtributoXsd d;
            d.nome = Atributo(a, "name").value_or(std::string());
            const std::string uso = Atributo(a, "use").value_or("optional");
            if (d.nome.empty() || (uso != "optional" && uso != "required"))
                return false;
            d.obrigatorio = uso == "required";
            if (const auto fixo = Atributo(a, "fixed")) {
                d.temFixo = true;
                d.fixo = *fixo;
            }
            // A type attribute together with an inline type gives null, as does an attribute with
            // neither; both fail the list below.
            if (const auto tipoNome = Atributo(a, "type"))
                d.tipo = filhos->empty() ? SimplesPorNome(a, *tipoNome) : nullptr;
            else if (filhos->size() == 1 && EhXsd(filhos->front(), "simpleType"))
                d.tipo = Simples(filhos->front());
            if (d.tipo == nullptr || !d.tipo->coberto)
                return false;
            tipo.atributos.push_back(std::move(d));
        }
        return true;
    }

    const TTipoComplexoXsd* Complexo(const xmlNode* no, const TArquivo& arquivo)
    {
        // Memoised before reading the content, so a type that reaches itself through a local
        // element's type gets this same object instead of recursing forever.
        if (const auto it = FMemoComplexos.find(no); it != FMemoComplexos.end())
            return it->second;
        TTipoComplexoXsd& t = FE.FComplexos.emplace_back();
        FMemoComplexos[no] = &t;
        t.coberto = false;
        const auto filhos = Filhos(no);
        // Mixed content is refused; an absent mixed attribute counts as false.
        if (!SoAtributos(no, {"name", "id", "mixed"}) || Atributo(no, "mixed").value_or("false") != "false" || !filhos)
            return &t;
        std::size_t i = 0;
        // The first child decides the content: a sequence or choice, a simpleContent extension, or
        // neither, leaving only attributes and Vazio content; complexContent reaches Atributos and
        // fails.
        if (!filhos->empty() && (EhXsd(filhos->front(), "sequence") || EhXsd(filhos->front(), "choice"))) {
            if (!Particula(filhos->front(), arquivo, t.modelo))
                return &t;
            // A model that can start with no element and may be absent, such as an empty sequence,
            // is treated as empty content.
            t.conteudo = t.modelo.primeiros.empty() && t.modelo.anulavel ? TTipoComplexoXsd::TConteudo::Vazio
                                                                          : TTipoComplexoXsd::TConteudo::Elementos;
            i = 1;
        } else if (!filhos->empty() && EhXsd(filhos->front(), "simpleContent")) {
            const auto sc = Filhos(filhos->front());
            if (!sc || sc->size() != 1 || !EhXsd(sc->front(), "extension") || !SoAtributos(sc->front(), {"base", "id"}))
                return &t;
            const auto base = Atributo(sc->front(), "base");
            const auto ext = Filhos(sc->front());
            if (!base || !ext)
                return &t;
            // The base must be simple; naming a complex type gives a not-covered type and the
            // whole type fails.
            t.simples = SimplesPorNome(sc->front(), *base);
            if (!t.simples->coberto || !Atributos(*ext, 0, t))
                return &t;
            t.conteudo = TTipoComplexoXsd::TConteudo::Simples;
            i = 1;
        }
        // Whatever follows the content, or every child when there was none, must be attributes.
        if (!Atributos(*filhos, i, t))
            return &t;
        t.coberto = true;
        return &t;
    }

    // The type of an element declaration: named, inline, or none (not covered).
    void TipoDoElemento(const xmlNode* no, const TArquivo& arquivo, TElementoXsd& e)
    {
        const auto filhos = Filhos(no);
        if (!filhos) {
            e.coberto = false;
            return;
        }
        std::size_t restantes = 0;
        // An unresolved or unknown type name leaves both pointers null, which marks the element
        // not covered below.
        if (const auto tipo = Atributo(no, "type")) {
            const auto nome = Resolver(no, *tipo);
            // Names in the XSD namespace take the built-in path, so xs:anyType gets a not-covered
            // simple type rather than a table lookup.
            if (nome && nome->first == NsXsd) {
                e.simples = SimplesPorNome(no, *tipo);
            } else if (const auto it = nome ? FTiposGlobais.find(*nome) : FTiposGlobais.end(); it != FTiposGlobais.end()) {
                // A complex type gets the file it is written in, so its local elements take that
                // file's namespace and form default, not this element's.
                if (EhXsd(it->second.first, "simpleType"))
                    e.simples = Simples(it->second.first);
                else
                    e.complexo = Complexo(it->second.first, *it->second.second);
            }
        } else if (!filhos->empty() && EhXsd(filhos->front(), "complexType")) {
            e.complexo = Complexo(filhos->front(), arquivo);
            restantes = 1;
        } else if (!filhos->empty() && EhXsd(filhos->front(), "simpleType")) {
            e.simples = Simples(filhos->front());
            restantes = 1;
        }
        if (e.complexo == nullptr && e.simples == nullptr) {
            e.coberto = false;
            return;
        }
        for (std::size_t i = restantes; i < filhos->size(); ++i) {
            const xmlNode* u = (*filhos)[i];
            const auto partes = Filhos(u);
            if (!EhXsd(u, "unique") || !partes || partes->size() != 2 || !EhXsd((*partes)[0], "selector")
                || !EhXsd((*partes)[1], "field") || Atributo((*partes)[0], "xpath").value_or("") != "./*") {
                e.coberto = false;
                return;
            }
            const std::string campo = Atributo((*partes)[1], "xpath").value_or("");
            if (campo.size() < 2 || campo[0] != '@' || campo.find_first_of(":/|*[ ", 1) != std::string::npos) {
                e.coberto = false;
                return;
            }
            e.unicos.push_back(campo.substr(1));
        }
    }

    const TElementoXsd* ElementoGlobal(const xmlNode* no, const TArquivo& arquivo)
    {
        // Registered before its type is compiled, so a reference back to this element during that
        // work returns the same object.
        if (const auto it = FMemoElementos.find(no); it != FMemoElementos.end())
            return it->second;
        TElementoXsd& e = FE.FElementos.emplace_back();
        FMemoElementos[no] = &e;
        // A global element is always in its file's target namespace, whatever elementFormDefault
        // says.
        e.uri = arquivo.tns;
        e.nome = Atributo(no, "name").value_or(std::string());
        // Any attribute besides name, type and id, such as nillable or default, leaves the element
        // not covered, though its name and namespace are still set so Global can find it.
        if (!SoAtributos(no, {"name", "type", "id"}))
            e.coberto = false;
        else
            TipoDoElemento(no, arquivo, e);
        return &e;
    }

    bool Particula(const xmlNode* no, const TArquivo& arquivo, TParticulaXsd& p)
    {
        // Bounds are read first for every particle, so a bad minOccurs or maxOccurs fails a
        // sequence or choice too.
        if (!Ocorrencias(no, p.minimo, p.maximo))
            return false;
        if (EhXsd(no, "element")) {
            p.tipo = TParticulaXsd::TTipo::Elemento;
            // A ref must name an indexed global element and carry only bounds and id; otherwise
            // the whole particle fails.
            if (const auto ref = Atributo(no, "ref")) {
                const auto nome = Resolver(no, *ref);
                const auto it = nome ? FElementosGlobais.find(*nome) : FElementosGlobais.end();
                if (it == FElementosGlobais.end() || !SoAtributos(no, {"ref", "minOccurs", "maxOccurs", "id"}))
                    return false;
                p.elemento = ElementoGlobal(it->second.first, *it->second.second);
            } else {
                // Local declarations are not memoised: each occurrence gets its own element, in
                // the file's namespace only when elementFormDefault is qualified.
                TElementoXsd& e = FE.FElementos.emplace_back();
                e.uri = arquivo.qualificado ? arquivo.tns : std::string();
                e.nome = Atributo(no, "name").value_or(std::string());
                if (e.nome.empty())
                    return false;
                if (!SoAtributos(no, {"name", "type", "minOccurs", "maxOccurs", "id"}))
                    e.coberto = false;
                else
                    TipoDoElemento(no, arquivo, e);
                p.elemento = &e;
            }
            p.anulavel = p.minimo == 0;
            p.primeiros = {p.elemento};
            return true;
        }
        const bool sequencia = EhXsd(no, "sequence");
        if (!sequencia && !EhXsd(no, "choice"))
            return false; // xs:any, xs:group, xs:all
        p.tipo = sequencia ? TParticulaXsd::TTipo::Sequencia : TParticulaXsd::TTipo::Escolha;
        const auto filhos = Filhos(no);
        if (!filhos || !SoAtributos(no, {"minOccurs", "maxOccurs", "id"}))
            return false;
        // A sequence is nullable only if every child is, a choice if any is, so an empty sequence
        // is nullable and an empty choice is not.
        bool anulavel = sequencia;
        bool aindaNoInicio = true;
        for (const xmlNode* f : *filhos) {
            TParticulaXsd& filho = p.filhos.emplace_back();
            if (!Particula(f, arquivo, filho))
                return false;
            // A choice can start with any child's first elements; a sequence with those of each
            // child up to and including the first that cannot be absent. Example: (a?, b, c)
            // starts with a or b.
            if (!sequencia || aindaNoInicio)
                p.primeiros.insert(p.primeiros.end(), filho.primeiros.begin(), filho.primeiros.end());
            if (sequencia) {
                anulavel = anulavel && filho.anulavel;
                aindaNoInicio = aindaNoInicio && filho.anulavel;
            } else {
                anulavel = anulavel || filho.anulavel;
            }
        }
        p.anulavel = p.minimo == 0 || anulavel;
        return true;
    }

    TEsquemaCompilado& FE;
    std::map<std::string, TArquivo> FArquivos;
    std::map<const xmlDoc*, const TArquivo*> FPorDocumento;
    std::map<std::pair<std::string, std::string>, TDefinicao> FTiposGlobais;
    std::map<std::pair<std::string, std::string>, TDefinicao> FElementosGlobais;
    std::map<const xmlNode*, const TTipoSimplesXsd*> FMemoSimples;
    std::map<const xmlNode*, const TTipoComplexoXsd*> FMemoComplexos;
    std::map<const xmlNode*, const TElementoXsd*> FMemoElementos;
    std::map<std::string, const TTipoSimplesXsd*> FEmbutidos;
};

// After loading from the root file with no namespace expected, every element, global or local,
// gets the index of its namespace in FUris, new ones appended in creation order. Example: uris
// "X", "", "X" give 0, 1, 0.
std::unique_ptr<TEsquemaCompilado> TEsquemaCompilado::Compilar(const std::string& arquivo)
{
    auto esquema = std::unique_ptr<TEsquemaCompilado>(new TEsquemaCompilado());
    TCompiladorXsd compilador(*esquema);
    // A failed load discards the partial schema; the compiler's destructor still frees every
    // parsed document.
    if (!compilador.Carregar(arquivo, nullptr))
        return nullptr;
    compilador.CompilarGlobais();
    for (TElementoXsd& e : esquema->FElementos) {
        e.numeroUri = esquema->NumeroDoUri(e.uri);
        if (e.numeroUri < 0) {
            esquema->FUris.push_back(e.uri);
            e.numeroUri = static_cast<int>(esquema->FUris.size() - 1);
        }
    }
    return esquema;
}

const TElementoXsd* TEsquemaCompilado::Global(std::string_view uri, std::string_view nome) const
{
    // The lookup builds a pair of strings, the map's key type.
    const auto it = FGlobais.find(std::make_pair(std::string(uri), std::string(nome)));
    return it != FGlobais.end() ? it->second : nullptr;
}
