#pragma once

// An XSD schema (with its includes and imports) compiled once into structures that a document
// tree can be checked against directly: element declarations, content models over element names,
// attribute lists and simple types as checks. It covers what the fiscal schemas use; any other
// construct marks the declaration or type that holds it as not covered, and a document that
// reaches one is left to libxml2 (TValidadorArvoreXsd).

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nfe/model/xml/esquema/TExpressaoXsd.h"

struct TTipoSimplesXsd
{
    enum class TBase : std::uint8_t { Texto, Uri, Base64, Id, AnoMes };
    enum class TEspaco : std::uint8_t { Preservar, Substituir, Colapsar };
    bool coberto = true;
    TBase base = TBase::Texto;
    TEspaco espaco = TEspaco::Preservar;
    long tamanhoMinimo = -1; // characters (octets for Base64); -1: no bound
    long tamanhoMaximo = -1;
    // Each derivation step: the value must be one of its enumeration, and match one of its patterns.
    std::vector<std::vector<std::string>> enumeracoes;
    std::vector<std::vector<const TExpressaoXsd*>> padroes;
    std::string minimoInclusivo; // AnoMes: the lower bound, "YYYY-MM"; empty: none
};

struct TElementoXsd;

struct TParticulaXsd
{
    enum class TTipo : std::uint8_t { Elemento, Sequencia, Escolha };
    TTipo tipo = TTipo::Sequencia;
    int minimo = 1;
    int maximo = 1; // -1: unbounded
    const TElementoXsd* elemento = nullptr;
    std::vector<TParticulaXsd> filhos;
    bool anulavel = false;
    std::vector<const TElementoXsd*> primeiros; // the elements an occurrence can start with
};

struct TAtributoXsd
{
    std::string nome;
    const TTipoSimplesXsd* tipo = nullptr;
    bool obrigatorio = false;
    bool temFixo = false;
    std::string fixo;
};

struct TTipoComplexoXsd
{
    enum class TConteudo : std::uint8_t { Vazio, Elementos, Simples };
    bool coberto = true;
    TConteudo conteudo = TConteudo::Vazio;
    TParticulaXsd modelo;
    const TTipoSimplesXsd* simples = nullptr;
    std::vector<TAtributoXsd> atributos;
};

struct TElementoXsd
{
    std::string uri;
    int numeroUri = -1; // uri's place among the schema's namespaces (TEsquemaCompilado::NumeroDoUri)
    std::string nome;
    bool coberto = true;
    const TTipoComplexoXsd* complexo = nullptr; // one of complexo and simples
    const TTipoSimplesXsd* simples = nullptr;
    // xs:unique over the child elements ("./*"): the attributes whose values must not repeat.
    std::vector<std::string> unicos;
};

class TEsquemaCompilado
{
public:
    // The schema file (a local path) compiled, or nothing when a file cannot be read or its shape
    // is not the one this compiler knows (then every document goes to libxml2).
    [[nodiscard]] static std::unique_ptr<TEsquemaCompilado> Compilar(const std::string& arquivo);

    // The global element declaration of that name, or nothing.
    [[nodiscard]] const TElementoXsd* Global(std::string_view uri, std::string_view nome) const;
    // The number of a namespace the schema's elements are in, or -1 for any other.
    [[nodiscard]] int NumeroDoUri(std::string_view uri) const
    {
        for (std::size_t i = 0; i < FUris.size(); ++i)
            if (FUris[i] == uri)
                return static_cast<int>(i);
        return -1;
    }

private:
    friend class TCompiladorXsd;
    std::map<std::pair<std::string, std::string>, const TElementoXsd*, std::less<>> FGlobais;
    std::deque<TElementoXsd> FElementos;
    std::vector<std::string> FUris;
    std::deque<TTipoComplexoXsd> FComplexos;
    std::deque<TTipoSimplesXsd> FSimples;
    std::map<std::string, std::unique_ptr<TExpressaoXsd>, std::less<>> FExpressoes; // by pattern text
};
