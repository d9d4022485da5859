// Documents per second for the 50-item NF-e through the engine's document collection, as the
// program issues it: generation (GerarXML), generation and signature (Assinar, the file not
// saved), the schema check of the signed text (Validar), and the whole path. Built with the
// tests and run once at a tiny size in ctest; figures from a run by hand:
// build/tests/nfe/transmission/zavo_nfe_colecao_benchmark

#include <benchmark/benchmark.h>

#include "tests/support/FisNFeTeste.h"

namespace {

// One engine with the 50-item document, signed once so that the key is loaded before timing.
struct Colecao
{
    FisNFeTeste teste;
    NotaFiscal& nota;

    Colecao() : nota(teste.adicionar(PreencherNFe50Itens))
    {
        teste.nfe().Configuracoes().Arquivos().setSalvar(false);
        nota.Assinar();
        nota.Validar();
    }
};

void GerarXML(benchmark::State& estado)
{
    Colecao c;
    for (auto _ : estado)
        benchmark::DoNotOptimize(c.nota.GerarXML().size());
    estado.SetItemsProcessed(estado.iterations());
}

void Assinar(benchmark::State& estado)
{
    Colecao c;
    for (auto _ : estado)
        c.nota.Assinar();
    estado.SetItemsProcessed(estado.iterations());
}

void Validar(benchmark::State& estado)
{
    Colecao c;
    for (auto _ : estado)
        c.nota.Validar();
    estado.SetItemsProcessed(estado.iterations());
}

void AssinarEValidar(benchmark::State& estado)
{
    Colecao c;
    for (auto _ : estado) {
        c.nota.Assinar();
        c.nota.Validar();
    }
    estado.SetItemsProcessed(estado.iterations());
}

} // namespace

BENCHMARK(GerarXML);
BENCHMARK(Assinar);
BENCHMARK(Validar);
BENCHMARK(AssinarEValidar);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
