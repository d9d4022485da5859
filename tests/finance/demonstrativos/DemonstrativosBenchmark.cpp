// Figures from a run by hand; ctest runs it once at a tiny size.
// How long the statements window's refreshes take on a year of data, against plain
// aggregates over the same rows and against a raw single-row insert on the same database.
//
//     build/tests/finance/zavo_demonstrativos_benchmark [sales [purchases [titles]]]
//                                                      (default 100000 10000 20000)
//
// The database is a new one with the whole schema and forced writes on, as a shop's is, with the
// sales of two
// companies in every status spread over the twelve months around the database's date, the
// purchases at times of day and the titles (half payables, half receivables, half settled) on
// chart entries with DRE lines. For each step of a refresh it prints the median of 5 runs, the
// median of the plain aggregate over the same rows, and both as multiples of the data layer's
// single-row round trip (INSERT plus SELECT by key, each committed) measured in the same run;
// then every step again with an index on EMISSAO alone.

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include <QTemporaryDir>

#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/TDateTime.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/RecordingPresenter.h"

namespace {

// Takes the values by copy, sorts them and returns the element at size/2; for the five runs used
// here that is index 2, the third smallest, and for an even count it is the upper of the two
// middle values.
double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

// Reads CURRENT_DATE from the one-row RDB$DATABASE table, so the rows are spread around the
// server's date rather than the client's clock.
QDate HojeDoBanco(Connection& c)
{
    Query q(c, QStringLiteral("SELECT CURRENT_DATE AS HOJE FROM RDB$DATABASE"));
    q.open();
    return q.field(QStringLiteral("HOJE")).asDateTime().date();
}

void Preencher(Connection& c, int vendas, int compras, int titulos, const QDate& hoje)
{
    // Two companies, so every third sale can go to company 2 while the statements' cards filter on
    // company 1.
    benchmark_banco::executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'MERCADO', '11222333000181')"));
    benchmark_banco::executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (2, 'FILIAL', '11444777000161')"));
    // All rows below go in under one transaction with a single commit at the end, instead of one
    // commit per row.
    TransactionGuard guarda(c.defaultTransaction());
    const QDate inicio = hoje.addMonths(-11);
    // Days from the start through the same day next month, counted inclusively: for hoje
    // 2025-07-15, inicio is 2024-08-15, daysTo(2025-08-15) is 365, so dias is 366 and v % dias
    // spans 2024-08-15 to 2025-08-15.
    const int dias = static_cast<int>(inicio.daysTo(hoje.addMonths(1))) + 1;
    // Eight entries picked by v % 8: FATURADO three times and TRANSMITIDO twice, so 3/8 of the
    // sales are FATURADO.
    const QStringList status{QStringLiteral("FATURADO"), QStringLiteral("FECHADO"), QStringLiteral("TRANSMITIDO"),
                             QStringLiteral("FATURADO"), QStringLiteral("ABERTO"), QStringLiteral("CANCELADO"),
                             QStringLiteral("FATURADO"), QStringLiteral("TRANSMITIDO")};
    // Sales alternate between these two chart entries by the parity of v.
    const int planosVenda[] = {205, 212};
    // Each state with the columns the program writes beside it.
    Query venda(c, QStringLiteral("INSERT INTO VENDAS (EMPRESA, EMISSAO, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, "
                                  "TOTAL_NF, VLR_CUSTO_PRODUTO, ID_PLANO_CONTAS) VALUES (:E, :D, :S, :O, :N, :TIPO, :T, :C, :P)"));
    for (int v = 1; v <= vendas; ++v) {
        const QString s = status.at(v % status.size());
        // FATURADO and ABERTO sales get NFE_TRANSMITIDO 'NAO' and TIPO_NF 'PDV'; FECHADO gets NFE,
        // and TRANSMITIDO and CANCELADO get NFCE.
        const bool naoFiscal = s == u"FATURADO" || s == u"ABERTO";
        venda.param(QStringLiteral("E")).setInteger(v % 3 == 0 ? 2 : 1);
        venda.param(QStringLiteral("D")).setDate(TDateTime::fromDate(inicio.addDays(v % dias)));
        venda.param(QStringLiteral("S")).setString(s);
        venda.param(QStringLiteral("O")).setString(s == u"CANCELADO" ? QStringLiteral("CANCELADO") : QStringLiteral("SAIDA"));
        venda.param(QStringLiteral("N")).setString(naoFiscal ? QStringLiteral("NAO") : QStringLiteral("SIM"));
        venda.param(QStringLiteral("TIPO")).setString(naoFiscal ? QStringLiteral("PDV")
                                                      : s == u"FECHADO" ? QStringLiteral("NFE")
                                                                        : QStringLiteral("NFCE"));
        // Totals cycle with v % 997 and costs with v % 991, so the two never stay in step across
        // sales.
        venda.param(QStringLiteral("T")).setCurrency(Currency::fromRaw(100000 + (v % 997) * 1234));
        venda.param(QStringLiteral("C")).setCurrency(Currency::fromRaw(60000 + (v % 991) * 700));
        venda.param(QStringLiteral("P")).setInteger(planosVenda[v % 2]);
        venda.execute();
    }
    Query compra(c, QStringLiteral("INSERT INTO COMPRAS (EMPRESA, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO) VALUES (1, :D, :T, 229, 'SIM')"));
    for (int p = 1; p <= compras; ++p) {
        // Times of day vary with p: for p = 5 the hour is 35 % 24 = 11 and the minute 65 % 60 = 5,
        // giving 11:05.
        compra.param(QStringLiteral("D")).setDateTime(
            TDateTime::fromDateTime(inicio.addDays(p % dias), QTime((p * 7) % 24, (p * 13) % 60)));
        compra.param(QStringLiteral("T")).setCurrency(Currency::fromRaw(5000000 + (p % 89) * 10000));
        compra.execute();
    }
    const int planosTitulo[] = {229, 283, 330, 335, 333};
    Query pagar(c, QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA) "
                                  "VALUES (1, :V, :P, :Q, :D, :C)"));
    Query receber(c, QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, VALOR_PAGO, DESPESAS_JUROSVALOR, QUITADO, "
                                    "DATA_PAGTO, ID_PLANO_CONTA) VALUES (1, :V, :P, 1, :Q, :D, :C)"));
    for (int t = 1; t <= titulos; ++t) {
        // Odd t become payables and even t become receivables.
        Query& q = t % 2 ? pagar : receber;
        // Settled when t/2 is even. Payables t = 1, 5, 9 are settled and 3, 7 are open;
        // receivables t = 4, 8 are settled and 2, 6 are open, so half of each kind is settled.
        const bool quitado = (t / 2) % 2 == 0;
        q.param(QStringLiteral("V")).setCurrency(Currency(100 + t % 50));
        q.param(QStringLiteral("P")).setCurrency(quitado ? Currency(100 + t % 50) : Currency());
        q.param(QStringLiteral("Q")).setString(quitado ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        // Only settled titles get a payment date inside the window; open ones keep DATA_PAGTO
        // null.
        if (quitado)
            q.param(QStringLiteral("D")).setDate(TDateTime::fromDate(inicio.addDays(t % dias)));
        else
            q.param(QStringLiteral("D")).setNull();
        // Titles cycle over the five chart entries by t % 5.
        q.param(QStringLiteral("C")).setInteger(planosTitulo[t % 5]);
        q.execute();
    }
    guarda.commit();
}

// Milliseconds between the refresh's start and each query's end, by query.
std::map<QString, double> Etapas(TFrmDemonstrativosLogica& logica, TTipoDemonstrativo tipo)
{
    // Each callback records the time since the previous callback, or since the start for the first
    // one. Callbacks at 4 ms and 10 ms store 4 and 6, so each step holds only its own query's
    // share.
    std::map<QString, double> etapas;
    QElapsedTimer t;
    double anterior = 0;
    logica.AposConsulta = [&](const QString& consulta) {
        const double agora = static_cast<double>(t.nsecsElapsed()) / 1e6;
        etapas[consulta] = agora - anterior;
        anterior = agora;
    };
    t.start();
    logica.AtualizarDemonstrativo(tipo);
    // "total" spans the whole refresh, including any work done after the last query's callback.
    etapas[QStringLiteral("total")] = static_cast<double>(t.nsecsElapsed()) / 1e6;
    // Cleared so the callback, which refers to this frame's locals, is not invoked after the
    // function returns.
    logica.AposConsulta = nullptr;
    return etapas;
}

// The timer starts before the Query is built, so preparation, parameter binding and fetching all
// count toward the result.
double Consulta(Connection& c, const QString& sql, const QDate& inicio, const QDate& fim)
{
    QElapsedTimer t;
    t.start();
    Query q(c, sql);
    // Aggregates without the period parameters run with nothing bound.
    if (q.paramNames().contains(QStringLiteral("DATAINICIO"))) {
        q.param(QStringLiteral("DATAINICIO")).setDate(TDateTime::fromDate(inicio));
        q.param(QStringLiteral("DATAFIM")).setDate(TDateTime::fromDate(fim));
    }
    // Walks every row so the fetch is part of the measured time.
    for (q.open(); !q.eof(); q.next()) {
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// One table row: its label, the kind of refresh to run, the step names whose times are summed, and
// the aggregate compared against them.
struct Medida
{
    const char* nome;
    TTipoDemonstrativo tipo;
    QStringList etapas;
    QString bruta;  // the plain aggregate over the same rows
};

} // namespace

int main(int argc, char** argv)
{
    // Lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument gives 0, which makes the matching fill loop insert nothing.
    const int vendas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int compras = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    const int titulos = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 20000;

    // Records every message shown during the run; the exit code at the end depends on it.
    RecordingPresenter tela;
    QTemporaryDir pasta;
    Connection c;
    benchmark_banco::criarBanco(c, pasta.filePath(QStringLiteral("demonstrativos.fdb")));
    const QDate hoje = HojeDoBanco(c);
    std::printf("Preenchendo %d vendas, %d compras e %d títulos...\n", vendas, compras, titulos);
    Preencher(c, vendas, compras, titulos, hoje);

    // The period of the cards and the statement: the last three months.
    TFrmDemonstrativosLogica logica(c);
    logica.Empresa = 1;
    // From the first of the month two months back through today: for hoje 2025-07-15 the period is
    // 2025-05-01 to 2025-07-15.
    logica.DataInicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-2);
    logica.DataFim = hoje;

    const Medida medidas[] = {
        {"Cards (QryVendas)", TTipoDemonstrativo::tdAnaliseVendas, {QStringLiteral("QryVendas")},
         QStringLiteral("SELECT COUNT(*), SUM(TOTAL_NF), SUM(VLR_CUSTO_PRODUTO) FROM VENDAS WHERE EMPRESA = 1 "
                        "AND EMISSAO BETWEEN :DATAINICIO AND :DATAFIM")},
        {"Faturamento 12 meses", TTipoDemonstrativo::tdAnaliseVendas, {QStringLiteral("QryVendasUtimos12Meses")},
         QStringLiteral("SELECT COUNT(*), SUM(TOTAL_NF) FROM VENDAS")},
        {"Compra e venda 12 meses", TTipoDemonstrativo::tdAnaliseVendas, {QStringLiteral("QryComprasVendas")},
         QStringLiteral("SELECT (SELECT SUM(TOTAL_NF) FROM VENDAS), (SELECT SUM(TOTAL_NF) FROM COMPRAS) FROM RDB$DATABASE")},
        {"DRE: SP_DRE", TTipoDemonstrativo::tdDRE, {QStringLiteral("SP_DRE")},
         QStringLiteral("SELECT (SELECT SUM(TOTAL_NF) FROM VENDAS WHERE EMISSAO BETWEEN :DATAINICIO AND :DATAFIM), "
                        "(SELECT SUM(VALOR_PAGO) FROM FIN_CTAPAGAR), (SELECT SUM(VALOR_PAGO) FROM FIN_CTARECEBER) "
                        "FROM RDB$DATABASE")},
        {"DRE: QryDRE02", TTipoDemonstrativo::tdDRE, {QStringLiteral("QryDRE02")},
         QStringLiteral("SELECT (SELECT SUM(TOTAL_NF) FROM VENDAS WHERE EMISSAO BETWEEN :DATAINICIO AND :DATAFIM), "
                        "(SELECT SUM(VALOR) FROM FIN_CTAPAGAR), (SELECT SUM(VALOR) FROM FIN_CTARECEBER), "
                        "(SELECT SUM(TOTAL_NF) FROM COMPRAS) FROM RDB$DATABASE")},
    };

    benchmark_banco::IdaEVolta idaEVolta(c);
    // Twenty warm-up round trips on keys from 1000000, clear of the measured keys 0 to 199.
    benchmark_banco::porSegundo(20, [&](int i) { idaEVolta(1000000 + i); });
    // porSegundo gives trips per second, so 1000 divided by it is milliseconds per trip: 250 trips
    // per second gives 4 ms.
    const double inserir = 1000.0 / benchmark_banco::porSegundo(200, [&](int i) { idaEVolta(i); });
    std::printf("INSERT e SELECT de uma linha, confirmados: %.3f ms (média de 200)\n", inserir);

    // Each measure alternates five full refreshes with five runs of its aggregate, then prints the
    // medians and each median divided by the single-row trip.
    const auto medir = [&](const char* rotulo) {
        std::printf("\n%s\n%-28s %10s %10s %10s %10s\n", rotulo, "etapa", "ms", "bruta ms", "x linha", "bruta x l.");
        for (const Medida& m : medidas) {
            std::vector<double> tempos, brutas;
            for (int i = 0; i < 5; ++i) {
                // Every measure reruns the whole refresh of its kind, but only the steps it names
                // are summed.
                const std::map<QString, double> e = Etapas(logica, m.tipo);
                double soma = 0;
                for (const QString& etapa : m.etapas)
                    soma += e.count(etapa) ? e.at(etapa) : 0;
                tempos.push_back(soma);
                brutas.push_back(Consulta(c, m.bruta, logica.DataInicio, logica.DataFim));
            }
            const double tempo = Mediana(tempos), bruta = Mediana(brutas);
            std::printf("%-28s %10.1f %10.1f %10.0f %10.0f\n", m.nome, tempo, bruta, tempo / inserir, bruta / inserir);
        }
        std::vector<double> inteiras;
        for (int i = 0; i < 5; ++i)
            inteiras.push_back(Etapas(logica, TTipoDemonstrativo::tdAnaliseVendas).at(QStringLiteral("total")));
        std::printf("%-28s %10.1f %10s %10.0f\n", "Análise inteira", Mediana(inteiras), "", Mediana(inteiras) / inserir);
    };
    medir("Sem índice só de EMISSAO (IDX_VENDAS_EMISSAO é EMPRESA, EMISSAO):");
    // Adds an index on EMISSAO alone, then reruns every measure for comparison.
    benchmark_banco::executar(c, QStringLiteral("CREATE INDEX BENCH_VENDAS_EMISSAO ON VENDAS (EMISSAO)"));
    medir("Com índice só de EMISSAO:");

    // Figures from the last refreshes run by medir: the cards and the revenue chart from the final
    // analysis refreshes, the DRE lines from the last DRE refresh.
    std::printf("\nCards: %d vendas; faturamento: %lld meses; DRE: %lld linhas, %lld contas\n",
                logica.Cards().QTDCLIENTES, static_cast<long long>(logica.Faturamento().Rotulos.size()),
                static_cast<long long>(logica.LinhasDRE().size()), static_cast<long long>(logica.LinhasContas().size()));
    std::printf("Mensagens mostradas: %lld\n", static_cast<long long>(tela.messages().size()));
    // A shown message means a refresh reported an error, so the process exits with 1 and ctest
    // marks the run as failed.
    return tela.messages().isEmpty() ? 0 : 1;
}
