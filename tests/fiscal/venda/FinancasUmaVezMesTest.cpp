// A month where each amount counts once and where it belongs, worked through the program's own
// windows: a supplier's NF-e imported and posted, its two payables paid in parts from the bank
// (remainders of remainders, one with the purchases' entry picked), a commission entered by hand
// and paid in parts, a counter sale of 300,00 on 0/30/60 at a non-fiscal terminal and its second
// instalment received in part in the office. The income statement, the receivables statement and
// the payables figures each equal the totals worked out by hand; and so does the same month as the
// previous version wrote it (no purchase on the payables' remainders, the entry the office was told
// to give them, a down payment with nothing paid), once upgraded.

#include <gtest/gtest.h>

#include "core/TFrmAtualizaBanco.h"
#include "core/TfrmUniversal.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/dashboard/TdmDashboard.h"
#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/pagar/TFrmContaPagarLogica.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "platform/db/QueryModel.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/ScopedClock.h"

namespace {

struct CasoMes
{
    const char* nome;
    // The month as the previous version wrote it, then upgraded.
    bool versaoAnterior;
};

void PrintTo(const CasoMes& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasUmaVezMes : public TodaVendaContada, public testing::WithParamInterface<CasoMes>
{
protected:
    static constexpr int ContaBanco = 31;
    static constexpr int ContaCompras = 229;
    static constexpr int ContaComissoes = 283;

    // The shop of the month: the purchases' entry for imported purchases, a bank account holding
    // 5.000,00, the store-credit method on 0/30/60 and a product of 100,00.
    void montarMes()
    {
        relogio.set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        montarLojaDoMes();
        empresaColunas({{QStringLiteral("PLA_CONTAS_FORNECEDOR"), ContaCompras}});
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE,"
                                " CTA_CORRENTE_DIG, NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (:C, 1, 341,"
                                " '0001', '12345', '6', 'LOJA', 5000, 5000, 'SIM')"),
                 {{"C", ContaBanco}});
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, 0)"), {{"F", formaDuasParcelas}});
        produto({{QStringLiteral("ID_CSOSN_ICMS"), 102},
                 {QStringLiteral("ID_CST_PIS"), 49},
                 {QStringLiteral("ID_CST_COFINS"), 49},
                 {QStringLiteral("REFERENCIA"), QStringLiteral("P3")},
                 {QStringLiteral("DESCRICAO"), QStringLiteral("CESTA P3")},
                 {QStringLiteral("PRC_VENDA"), moeda("100")},
                 {QStringLiteral("ESTOQUESALDO"), moeda("1000")},
                 {QStringLiteral("CFOP_DENTRO_ESTADO"), 5102},
                 {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    }

    // The supplier's NF-e of 800,00 (ten at 80,00) with instalments "001" and "002" of 400,00,
    // imported, its item linked to product A, saved and posted; its CODIGO.
    int comprar()
    {
        TCompraNFeTeste c;
        c.nNF = 501;
        c.IEDestinatario = valor(QStringLiteral("SELECT INSC_ESTADUAL FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
        c.Itens.first().qCom = QStringLiteral("10.0000");
        c.Itens.first().vUnCom = QStringLiteral("80.0000000000");
        c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("400.00")},
                        {QStringLiteral("002"), QStringLiteral("2026-05-01"), QStringLiteral("400.00")}};
        const TResultadoImportacao r = TImportacaoNFeEntrada(dm.DBConexao).ImportarXml(CompraNFeTeste(c));
        EXPECT_TRUE(r.Importou) << r.Mensagem.toStdString();
        executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
                 {{"P", produtoA}, {"C", r.CODIGO}});
        TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
        EXPECT_TRUE(baixa.Gravar(r.CODIGO).Ok);
        EXPECT_TRUE(baixa.Confirmar(r.CODIGO).Ok);
        return r.CODIGO;
    }

    // "Baixar" of a payable in its window, paid from the bank account: `pago` typed, the entry
    // picked when given, the complementary title's question answered Yes when it is asked.
    void pagar(int codigo, const char* pago, const QDate& data, int conta = 0)
    {
        // Typed on `data`: the clock on that day while it is paid (a payment is dated at most today).
        const ScopedClock noDia(data > relogio.now().date() ? QDateTime(data, relogio.now().time()) : relogio.now());
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixaDaEmpresa(1), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(codigo));
        l.IniciarBaixa();
        l.ConfigurarDestino(1);
        l.CONTA_CREDITO = QString::number(ContaBanco);
        l.DATA_PAGTO = data;
        if (conta > 0)
            l.ID_PLANO_CONTA = QString::number(conta);
        l.VALOR_PAGO = QString::fromLatin1(pago);
        mensagens().answer(true);
        if (Currency::fromText(QString::fromLatin1(pago)) < Currency::fromText(l.VALOR))
            mensagens().answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << mensagens().messages().last().text.toStdString();
    }

    [[nodiscard]] int restoDe(const char* tabela, int codigo)
    {
        return valorInteiro(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM %1 WHERE ID_TITULO_ORIGEM = :C")
                                .arg(QString::fromLatin1(tabela)),
                            {{"C", codigo}});
    }

    // The month's figures, as the windows read them.
    struct TFiguras
    {
        QStringList DRE;              // "line|value" of March
        QString ExtratoEmissao;       // receivables statement by issue date: "A Receber|Valor Pago:|Saldo a Receber:"
        QString ExtratoPagamento;     // the same by payment date
        QString Cliente;              // the customer register's history: "A Receber|Recebidos|Saldo a Receber"
        QString PagoDaCompra;         // what the purchase's payables (remainders included) paid
        QString PagarListas;          // payables browser: settled "Valor Pago" sum|open "Total" sum
        QString Painel;               // dashboard in April: purchases of March|payables left this month|overdue
        QString Banco;                // the bank account's balance
    };
    TFiguras figurasDoMes(int compra)
    {
        TFiguras f;
        TFrmDemonstrativosLogica dre(dm.DBConexao);
        dre.DataInicio = QDate(2026, 3, 1);
        dre.DataFim = QDate(2026, 3, 31);
        dre.Empresa = 1;
        EXPECT_TRUE(dre.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        for (const TLinhaDRE& l : dre.LinhasDRE())
            f.DRE << QStringLiteral("%1|%2").arg(l.Codigo).arg(l.Valor.toText(2));

        for (int ordem : {1, 2}) {
            TFiltrosRelReceber filtros;
            filtros.DataIni = QDate(2026, 3, 1);
            filtros.DataFim = QDate(2026, 3, 31);
            filtros.AgruparIndex = ordem;
            filtros.OrdemDados = OrdemDadosReceber(ordem);
            QueryModel extrato(dm.DBConexao);
            extrato.setQuery(SqlRelatorioReceber(filtros, TTipoRelReceber::Extrato));
            VincularRelatorioReceber(extrato, filtros, 1);
            extrato.refresh();
            const TTotaisRelReceber t = TotaisRelReceber(extrato);
            Currency parcelas;
            for (int i = 0; i < extrato.rowCount(); ++i)
                parcelas += extrato.field(i, QStringLiteral("VALOR_A_RECEBER")).asCurrency();
            // The column printed under "Vlr Parcela" adds up to "A Receber".
            EXPECT_EQ(parcelas, t.AReceber);
            (ordem == 1 ? f.ExtratoEmissao : f.ExtratoPagamento) =
                t.AReceber.toText(2) + u'|' + t.Pago.toText(2) + u'|' + t.Saldo.toText(2);
        }

        {
            TFrmCadClientesLogica clientes(dm.DBConexao);
            clientes.AtualizarHistorico(1, valorInteiro(QStringLiteral("SELECT MAX(CLIENTE) FROM FIN_CTARECEBER")));
            const TRotulosHistorico r = TFrmCadClientesLogica::Rotulos(clientes.Totais());
            f.Cliente = r.Receber + u'|' + r.Pago + u'|' + r.Saldo;
        }

        f.PagoDaCompra = valorDinheiro(QStringLiteral("SELECT SUM(VALOR_PAGO) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                                       {{"C", compra}})
                             .toText(2);
        TFrmContaPagarLogica pagar(dm.DBConexao, 1, QStringLiteral("FrmContaPagar"));
        pagar.AbrirTitulos();
        Currency pago;
        for (int i = 0; i < pagar.Baixados().rowCount(); ++i)
            pago += pagar.Baixados().field(i, QStringLiteral("VALOR_PAGO")).asCurrency();
        Currency aberto;
        for (int i = 0; i < pagar.Abertos().rowCount(); ++i)
            aberto += pagar.Abertos().field(i, QStringLiteral("VALOR")).asCurrency();
        f.PagarListas = pago.toText(2) + u'|' + aberto.toText(2);

        const QDateTime agora = relogio.now();
        relogio.set(QDateTime(QDate(2026, 4, 20), QTime(9, 0)));
        {
            TdmDashboard dados(dm.DBConexao);
            std::unique_ptr<TFrmDashboard> painel(CriarFormulario<TFrmDashboard>(nullptr));
            painel->AtualizarGrafico();
            f.Painel = painel->DadosCards().CompraAnterior.toText(2) + u'|' +
                       painel->DadosFinanceiros().RestantePagar.toText(2) + u'|' +
                       painel->DadosFinanceiros().PagamentosAtraso.toText(2);
        }
        relogio.set(agora);
        f.Banco = valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :C"), {{"C", ContaBanco}})
                      .toText(2);
        return f;
    }
};

TEST_P(FinancasUmaVezMes, TheStatementsAndThePayablesFiguresEqualTheHandTotals)
{
    montarMes();
    if (HasFatalFailure())
        return;

    // The purchase of 800,00 (entry 229 on the purchase): "001" paid 250,00 and its remainder of
    // 150,00; "002" paid 300,00 with the purchases' entry picked, its remainder of 100,00 paid
    // 60,00 and that one's 40,00.
    const int compra = comprar();
    ASSERT_GT(compra, 0);
    const auto parcela = [&](const char* documento) {
        return valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND DOCUMENTO = :D"),
                            {{"C", compra}, {"D", QString::fromLatin1(documento)}});
    };
    const int p001 = parcela("001");
    const int p002 = parcela("002");
    pagar(p001, "250,00", QDate(2026, 3, 5));
    pagar(restoDe("FIN_CTAPAGAR", p001), "150,00", QDate(2026, 3, 20));
    pagar(p002, "300,00", QDate(2026, 3, 6), ContaCompras);
    const int resto002 = restoDe("FIN_CTAPAGAR", p002);
    pagar(resto002, "60,00", QDate(2026, 3, 10));
    pagar(restoDe("FIN_CTAPAGAR", resto002), "40,00", QDate(2026, 3, 15));
    // A commission of 500,00 entered by hand (entry 283), paid 200,00, its remainder 120,00; 180,00
    // still owed, due a month after the last payment.
    TFrmIncluirCtaPagarLogica entrada(dm.DBConexao, 1);
    entrada.IdFornecedor = valorInteiro(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}});
    entrada.Novo();
    entrada.DOCUMENTO = QStringLiteral("CM-1");
    entrada.VALOR = QStringLiteral("500,00");
    entrada.ID_PLANO_CONTA = QString::number(ContaComissoes);
    ASSERT_EQ(entrada.Salvar(), TCampoEntradaPagar::Nenhum);
    const int comissao = valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'CM-1'"));
    pagar(comissao, "200,00", QDate(2026, 3, 8));
    pagar(restoDe("FIN_CTAPAGAR", comissao), "120,00", QDate(2026, 3, 18));
    if (HasFatalFailure())
        return;

    // The counter: 3 x 100,00 on 0/30/60 (the first due today, paid at the counter).
    abrirBalcao(false);
    const int venda = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
    ASSERT_EQ(valor(QStringLiteral("SELECT LIST(PARCELA || ':' || TRIM(QUITADO) || ':' || VALOR_PAGO, ' ') FROM "
                                   "(SELECT * FROM FIN_CTARECEBER WHERE IDVENDA = :V ORDER BY PARCELA)"),
                    {{"V", venda}}),
              QStringLiteral("1:SIM:100.0000 2:NAO:0.0000 3:NAO:0.0000"));
    // The second instalment received 60,00 in the office into the register on the 25th; its
    // remainder of 40,00 stays open.
    {
        const ScopedClock dia25(QDateTime(QDate(2026, 3, 25), relogio.now().time()));
        const int segunda = valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :V AND PARCELA = 2"),
                                         {{"V", venda}});
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, caixaDaEmpresa(1), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(segunda));
        l.IniciarBaixa();
        l.NomeCliente = QStringLiteral("CLIENTE TESTE");
        l.DATA_PAGTO = QDate(2026, 3, 25);
        l.VALOR_PAGO = QStringLiteral("60,00");
        mensagens().answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << mensagens().messages().last().text.toStdString();
    }

    if (GetParam().versaoAnterior) {
        // The same month as the previous version left it: the payables' remainders without their
        // purchase, those it listed without an entry given the purchases' one by hand, as its
        // guide told the office; the down payment settled with nothing paid and no date; the
        // database at its version.
        executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET IDCOMPRA = NULL, ORIGEM = NULL WHERE COMPLEMENTAR = 'SIM'"));
        executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET ID_PLANO_CONTA = :P, PLANO_CONTAS = '2.1.01'"
                                " WHERE COMPLEMENTAR = 'SIM' AND ID_PLANO_CONTA IS NULL"),
                 {{"P", ContaCompras}});
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET VALOR_PAGO = 0, DATA_PAGTO = NULL WHERE IDVENDA = :V"
                                " AND QUITADO = 'SIM' AND BANCO_CAIXA IS NULL"),
                 {{"V", venda}});
        executar(QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '073' WHERE ATIVO = 'SIM'"));
        // What it showed: the purchase's remainders counted again (150 + 60 + 40) and the down
        // payment in no total.
        const TFiguras antes = figurasDoMes(compra);
        EXPECT_EQ(antes.DRE.value(3), QStringLiteral("4|-1.050,00"));
        EXPECT_EQ(antes.ExtratoEmissao, QStringLiteral("200,00|60,00|140,00"));
        // The start's upgrade.
        TFrmAtualizaBanco(dm.DBConexao).ExecutarAtualizacoes();
        EXPECT_EQ(valor(QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'")),
                  QStringLiteral("%1").arg(TFrmAtualizaBanco::UltimaVersao(), 3, 10, QLatin1Char('0')));
    }

    const TFiguras f = figurasDoMes(compra);
    // By hand. Sales 300,00; purchases 800,00 once (its payments are the purchase again);
    // commissions 200 + 120 = 320,00; the instalment received is the sale again. Gross profit
    // 300 - 800 = -500,00; result -500 - 320 = -820,00.
    EXPECT_EQ(f.DRE, (QStringList{QStringLiteral("1|300,00"), QStringLiteral("2|0,00"), QStringLiteral("3|300,00"),
                                  QStringLiteral("4|-800,00"), QStringLiteral("5|-500,00"), QStringLiteral("6|-320,00"),
                                  QStringLiteral("7|0,00"), QStringLiteral("8|0,00"), QStringLiteral("9|-820,00")}));
    // The sale's titles of March by issue date: received 100 (the down payment) + 60 = 160,00;
    // owed 40 (the remainder) + 100 = 140,00; accounted for 300,00, the sale. By payment date:
    // the down payment on the sale's day and the 60,00 of the 25th.
    EXPECT_EQ(f.ExtratoEmissao, QStringLiteral("300,00|160,00|140,00"));
    EXPECT_EQ(f.ExtratoPagamento, QStringLiteral("160,00|160,00|0,00"));
    // The customer's history counts the same titles the same way: the second instalment's rest
    // once, in its remainder.
    EXPECT_EQ(f.Cliente, QStringLiteral("A Receber: R$ 300,00|Recebidos: R$ 160,00|Saldo a Receber: R$ 140,00"));
    // The purchase paid its 800,00 through its payables and their remainders; the payables paid
    // 800 + 320 = 1.120,00 out of the bank, 180,00 still owed, due in April and overdue on the
    // 20th; the purchases of March 800,00.
    EXPECT_EQ(f.PagoDaCompra, QStringLiteral("800,00"));
    EXPECT_EQ(f.PagarListas, QStringLiteral("1.120,00|180,00"));
    EXPECT_EQ(f.Painel, QStringLiteral("800,00|180,00|180,00"));
    EXPECT_EQ(f.Banco, QStringLiteral("3.880,00"));
    // Every remainder either belongs to the purchase or has its title's entry: none to give one.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VIEW_COMPLEMENTARES_SEM_CONTA")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Meses, FinancasUmaVezMes,
                         testing::Values(CasoMes{"AsThisVersionWritesIt", false},
                                         CasoMes{"AsThePreviousVersionWroteItUpgraded", true}),
                         [](const testing::TestParamInfo<CasoMes>& p) { return std::string(p.param.nome); });

} // namespace
