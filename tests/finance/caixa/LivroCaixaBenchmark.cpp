// Figures from a run by hand; ctest runs it once at a tiny size.
// How long the cash book's refreshes take on a year of cash-book rows, against the
// raw statements over the same rows and against a raw single-row insert on the same database.
//
//     build/tests/finance/zavo_caixa_benchmark [registers [movements per register [sales]]]
//                                              (default 365 300 40000)
//
// The database is a new one with the whole schema and forced writes on, as a shop's is: one
// register a day for a year (all closed but the last), each with its movements in every kind
// the counter writes, and the sales with one item each spread over the registers. For the
// last-but-one register it prints the median of 7 runs of the values' refresh (movements and
// totals), the sales page (sales and the first sale's items), the summary's four queries and
// lines, and the year's closed-register list, each beside the raw statement over the same rows,
// and all as multiples of the data layer's single-row round trip (INSERT plus SELECT by key,
// each committed) measured in the same run.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "core/TTransicaoVenda.h"
#include "finance/caixa/TFrmCaixaLogica.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/TDateTime.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/RecordingPresenter.h"

namespace {

double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

double Medir(const std::function<void()>& passo)
{
    std::vector<double> tempos;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        passo();
        tempos.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return Mediana(tempos);
}

// Every row of a raw statement with the register bound, read to the end.
void Bruta(Connection& c, const QString& sql, int caixa)
{
    Query q(c, sql);
    if (q.paramNames().contains(QStringLiteral("ID")))
        q.param(QStringLiteral("ID")).setInteger(caixa);
    for (q.open(); !q.eof(); q.next()) {
    }
}

void Preencher(Connection& c, int caixas, int movimentos, int vendas)
{
    benchmark_banco::executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'MERCADO', '11222333000181')"));
    benchmark_banco::executar(c, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, FK_EMPRESA, ATIVO) "
                                                "VALUES (1, 'ANA', 'ana', 'ADMIN', 1, 'SIM')"));
    TransactionGuard guarda(c.defaultTransaction());
    const QDate inicio = QDate(2025, 1, 1);
    Query caixa(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS, "
                                  "DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (:I, 1, 1, 1, 'CAIXA-01', :S, :D, "
                                  "'08:00:00', 100)"));
    // A register takes movements only while open: each day's is closed once its movements are in.
    Query fechar(c, QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO', DATA_FECHA_CAIXA = DATA_ABRE_CAIXA, "
                                   "HORA_FECHA_CAIXA = '18:00:00' WHERE ID = :I"));
    Query movimento(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC, "
                                      "VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO) VALUES (:C, 1, :D, :T, :E, :DC, :VC, "
                                      ":VD, :H, 'SIM')"));
    struct Tipo { const char* tipo; const char* especie; bool credito; };
    const Tipo tipos[] = {{"VENDA", "DINHEIRO", true},  {"VENDA", "C-CREDITO", true},  {"VENDA", "C-DEBITO", true},
                          {"VENDA", "CHEQUE", true},    {"VENDA", "PIX", true},        {"VENDA", "PRAZO", true},
                          {"VENDA", "DINHEIRO", true},  {"SANGRIA", "DINHEIRO", false}, {"SUPRIMENTO", "DINHEIRO", true},
                          {"TROCO", "DINHEIRO", false}};
    for (int k = 1; k <= caixas; ++k) {
        const QDate dia = inicio.addDays(k - 1);
        caixa.param(QStringLiteral("I")).setInteger(k);
        caixa.param(QStringLiteral("S")).setString(QStringLiteral("ABERTO"));
        caixa.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
        caixa.execute();
        for (int m = 0; m < movimentos; ++m) {
            const Tipo& t = m == 0 ? Tipo{"ABERTURA", "DINHEIRO", true} : tipos[m % std::size(tipos)];
            const Currency valor = Currency::fromRaw(10000 + (k * 7919 + m * 104729) % 5000000);
            movimento.param(QStringLiteral("C")).setInteger(k);
            movimento.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
            movimento.param(QStringLiteral("T")).setString(QString::fromLatin1(t.tipo));
            movimento.param(QStringLiteral("E")).setString(QString::fromLatin1(t.especie));
            movimento.param(QStringLiteral("DC")).setString(t.credito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
            movimento.param(QStringLiteral("VC")).setCurrency(t.credito ? valor : Currency());
            movimento.param(QStringLiteral("VD")).setCurrency(t.credito ? Currency() : valor);
            movimento.param(QStringLiteral("H")).setString(QStringLiteral("%1 %2").arg(QString::fromLatin1(t.tipo), QString::fromLatin1(t.especie)));
            movimento.execute();
        }
        if (k != caixas) {
            fechar.param(QStringLiteral("I")).setInteger(k);
            fechar.execute();
        }
    }
    const QStringList status{QStringLiteral("FECHADO"), QStringLiteral("FATURADO"), QStringLiteral("TRANSMITIDO"),
                             QStringLiteral("FECHADO"), QStringLiteral("ABERTO"), QStringLiteral("CANCELADO")};
    // Each state with the columns the program writes beside it; the item rung up while the sale
    // is open, its state written after.
    Query venda(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CAIXA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, "
                                  "EMISSAO, TOTAL_NF, VLR_DESCONTO) VALUES (:V, 1, :C, 'ABERTO', :O, :N, :TIPO, :D, :T, :DS)"));
    Query item(c, QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, DESCRICAO) VALUES (:V, 1, 1, 'ITEM')"));
    for (int v = 1; v <= vendas; ++v) {
        const int k = 1 + (v - 1) * caixas / vendas;
        const QString s = status.at(v % status.size());
        venda.param(QStringLiteral("V")).setInteger(v);
        venda.param(QStringLiteral("C")).setInteger(k);
        venda.param(QStringLiteral("O")).setString(QStringLiteral("SAIDA"));
        const bool naoFiscal = s == u"FATURADO" || s == u"ABERTO";
        venda.param(QStringLiteral("N")).setString(naoFiscal ? QStringLiteral("NAO") : QStringLiteral("SIM"));
        venda.param(QStringLiteral("TIPO")).setString(naoFiscal ? QStringLiteral("PDV")
                                                      : s == u"FECHADO" ? QStringLiteral("NFE")
                                                                        : QStringLiteral("NFCE"));
        venda.param(QStringLiteral("D")).setDate(TDateTime::fromDate(inicio.addDays(k - 1)));
        venda.param(QStringLiteral("T")).setCurrency(Currency::fromRaw(50000 + (v % 997) * 1234));
        venda.param(QStringLiteral("DS")).setCurrency(Currency::fromRaw((v % 13) * 1000));
        venda.execute();
        item.param(QStringLiteral("V")).setInteger(v);
        item.execute();
        // The state as the program's moves write it (an NF-e sent, then closed; an NFC-e authorised,
        // then cancelled).
        using O = TTransicaoVenda::TOperacao;
        const auto escrever = [&c, v](O AOperacao, const QList<TTransicaoVenda::TColuna>& AColunas) {
            TTransicaoVenda::TEscrita e;
            e.Operacao = AOperacao;
            e.Colunas = AColunas;
            if (!TTransicaoVenda::Escrever(c, v, e))
                throw DbError(QStringLiteral("venda %1 recusada na passagem de situação").arg(v));
        };
        if (s == u"FECHADO") {
            escrever(O::Transmissao, {{QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO"), {}},
                                      {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}}});
            escrever(O::FechamentoNFe, {{QStringLiteral("STATUS"), s, {}}});
        } else if (s == u"CANCELADO") {
            escrever(O::ConclusaoBalcao, {{QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO"), {}}});
            escrever(O::Cancelamento, {{QStringLiteral("STATUS"), s, {}}, {QStringLiteral("OPERACAO"), s, {}},
                                       {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("135"), {}}});
        } else if (s == u"FATURADO" || s == u"TRANSMITIDO") {
            escrever(O::ConclusaoBalcao, {{QStringLiteral("STATUS"), s, {}}});
        }
    }
    guarda.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int caixas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 365;
    const int movimentos = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;
    const int vendas = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 40000;

    RecordingPresenter tela;
    QTemporaryDir pasta;
    Connection c;
    benchmark_banco::criarBanco(c, pasta.filePath(QStringLiteral("caixa.fdb")));
    std::printf("Preenchendo %d caixas de %d movimentos (%d linhas) e %d vendas...\n", caixas, movimentos,
                caixas * movimentos, vendas);
    Preencher(c, caixas, movimentos, vendas);

    benchmark_banco::IdaEVolta idaEVolta(c);
    benchmark_banco::porSegundo(20, [&](int i) { idaEVolta(1000000 + i); });
    const double inserir = 1000.0 / benchmark_banco::porSegundo(200, [&](int i) { idaEVolta(i); });
    std::printf("INSERT e SELECT de uma linha, confirmados: %.3f ms (média de 200)\n\n", inserir);

    // A register of the middle of the year, closed, chosen as the owner would pick it.
    const int escolhido = std::max(1, caixas - 1);
    TFrmCaixaLogica logica(c);
    logica.Empresa = 1;
    logica.Caixa = escolhido;
    QStringList resumo;

    struct Linha { const char* nome; std::function<void()> passo; QStringList brutas; };
    const std::vector<Linha> linhas = {
        {"Valores e totais", [&] { logica.AtualizarValoresCaixa(); },
         {QStringLiteral("SELECT * FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID"),
          QStringLiteral("SELECT SUM(VLR_CREDITO), SUM(VLR_DEBITO) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID")}},
        {"Vendas e itens", [&] { logica.AtualizarVendasRealizada(); },
         {QStringLiteral("SELECT * FROM VENDAS WHERE ID_CAIXA = :ID"),
          QStringLiteral("SELECT * FROM VENDAS_ITENS WHERE CODIGO = (SELECT MIN(CODIGO) FROM VENDAS WHERE ID_CAIXA = :ID)")}},
        {"Resumo financeiro", [&] { resumo = logica.GerarResumoFinanceiro(QDateTime(QDate(2025, 12, 31), QTime(18, 0))); },
         {QStringLiteral("SELECT COUNT(*), SUM(TOTAL_NF), SUM(VLR_DESCONTO) FROM VENDAS WHERE ID_CAIXA = :ID"),
          QStringLiteral("SELECT COUNT(*), SUM(VLR_CREDITO - VLR_DEBITO) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID")}},
        {"Caixas fechados do ano", [&] { logica.CaixaAbertoFechado(); logica.Caixa = escolhido; },
         // The chooser's columns: CAIXA's computed card and credit totals would add a sum per row.
         {QStringLiteral("SELECT ID, STATUS, DATA_ABRE_CAIXA, ID_USUARIO FROM CAIXA WHERE EMPRESA = 1 AND STATUS = 'FECHADO'")}},
    };
    std::printf("%-26s %10s %10s %10s %10s\n", "etapa", "ms", "bruta ms", "x linha", "bruta x l.");
    for (const Linha& l : linhas) {
        if (QString::fromLatin1(l.nome).startsWith(u"Caixas")) {
            // The toggle's closed list stays for the window's life: later refreshes reuse it.
            logica.btnCaixaAbreFechaClick();
            logica.Caixa = escolhido;
        }
        const double tempo = Medir(l.passo);
        const double bruta = Medir([&] {
            for (const QString& sql : l.brutas)
                Bruta(c, sql, escolhido);
        });
        std::printf("%-26s %10.2f %10.2f %10.1f %10.1f\n", l.nome, tempo, bruta, tempo / inserir, bruta / inserir);
    }

    std::printf("\nCaixa %d: %d movimentos no grid, %d vendas, %d itens; lista de fechados: %d caixas\n", escolhido,
                logica.QryValoresCaixa().rowCount(), logica.QryVendasRealizadas().rowCount(),
                logica.QryItensVendasRealizadas().rowCount(), logica.QryCaixa().rowCount());
    std::printf("Saldo: %s\nTOTAL DA GAVETA: %s\n", qPrintable(logica.TextosTotais().Saldo),
                qPrintable(resumo.filter(QStringLiteral("TOTAL DA GAVETA")).value(0).simplified()));
    std::printf("Mensagens mostradas: %lld\n", static_cast<long long>(tela.messages().size()));
    return tela.messages().isEmpty() ? 0 : 1;
}
