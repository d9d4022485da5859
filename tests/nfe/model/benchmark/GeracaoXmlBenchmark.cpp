// Documents written per second for the 50-item NF-e: generation with its text (the writer
// reused, as the document object does), and the same plus parsing and validating the text
// against the official schema (compiled once). Figures from a run by hand; ctest runs it
// once at a tiny size, and a document the schema refuses fails that run.

#include <benchmark/benchmark.h>

#include "nfe/model/xml/TNFeXmlWriter.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"

namespace {

void GerarXml(benchmark::State& estado, bool validar)
{
    if (validar && !EsquemasNFeDisponiveis()) {
        estado.SkipWithError(("Pasta dos esquemas NF-e ausente: " + PastaEsquemasNFe().toStdString()).c_str());
        return;
    }
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe;
    PreencherNFe50Itens(nfe);
    PreencherAssinaturaFicticia(nfe);
    TNFeXmlWriter writer(nfe);
    if (validar)
        benchmark::DoNotOptimize(ValidarEsquemaNFe(QByteArray("<x/>"), QStringLiteral("nfe_v4.00.xsd")));
    for (auto _ : estado) {
        writer.GerarXml();
        const QByteArray xml = writer.Document().Xml();
        benchmark::DoNotOptimize(xml.constData());
        if (validar) {
            const TResultadoEsquema resultado = ValidarEsquemaNFe(xml, QStringLiteral("nfe_v4.00.xsd"));
            if (!resultado.Valido) {
                estado.SkipWithError("documento inválido no esquema");
                break;
            }
        }
    }
    estado.SetItemsProcessed(estado.iterations());
}

void GerarXml50Itens(benchmark::State& estado)
{
    GerarXml(estado, false);
}

void GerarEValidarXml50Itens(benchmark::State& estado)
{
    GerarXml(estado, true);
}

} // namespace

BENCHMARK(GerarXml50Itens);
BENCHMARK(GerarEValidarXml50Itens);

BENCHMARK_MAIN();
