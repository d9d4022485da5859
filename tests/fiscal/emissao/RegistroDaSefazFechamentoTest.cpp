// An NF-e the authority authorised is closed as it was authorised. The wizard's "F3 | Transmitir"
// of a draft imported from a sales order and paid in the store's instalments runs in the driver,
// which is killed with SIGKILL after the authority's answer (written and not committed, or stored
// with the closing written and not committed). Meanwhile the office receives an instalment in part
// (the settlement window leaves the rest as a remainder title), a product's tax data or the
// company's tax-reform setting changes: the office's "Concluir | F6" of the NF-e list closes it all
// the same, the order billed once, no money posted twice. A sale whose items or instalments really
// changed against the authorised document is refused, told with what differs, and nothing of it
// is closed, billed or posted, however often the key is pressed.

#include <QPointer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/Query.h"
#include "tests/fiscal/emissao/FechamentoNFeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestPki.h"

namespace {

constexpr int AbaAberta = 0;
constexpr int AbaTransmitida = 1;

class RegistroDaSefazFechamentoBase : public FechamentoNFeTeste
{
protected:
    // The draft of a new order paid by `tipo` (the store's two instalments unless said), sent by
    // the wizard's "F3 | Transmitir" in the driver, killed at `passo`; the sale's CODIGO (the order
    // in p).
    int autorizadaEMorta(const char* passo, int& p, const char* tipo = "FPCREDITOLOJA")
    {
        // The driver dates the document by the computer's clock: the instalments are due from then on.
        relogio.set(QDateTime::currentDateTime());
        autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
        const int v = rascunhoDoPedido(QString::fromLatin1(tipo), p);
        const ConnectionParams params = banco.banco().params();
        dm.DBConexao.close(); // the driver attaches to the embedded file alone
        {
            ProgramaDriver driver(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                                  {QStringLiteral("assistente"), QStringLiteral("7"), QString::number(v),
                                   TestPki::instance().caPem(), QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens"),
                                   QStringLiteral("--parar-em"), QString::fromLatin1(passo)});
            // Killed by its process id only while it stands at the step.
            const bool parado = driver.esperarParada(QString::fromLatin1(passo));
            if (parado)
                driver.matar();
            else
                ADD_FAILURE() << driver.terminar().join(u'\n').toStdString();
            dm.DBConexao.open(params);
            return parado ? v : 0;
        }
    }
    // "Concluir | F6" of the office's list on the tab the row stands on; the messages shown.
    QStringList concluirPelaLista(int v)
    {
        entrarComoGerente();
        const int aba = coluna(v, QStringLiteral("STATUS")) == u"TRANSMITIDO" ? AbaTransmitida : AbaAberta;
        QPointer<TFrmNotaFiscal> l = lista(aba, v);
        EXPECT_TRUE(l) << "listed on " << aba;
        if (!l)
            return {};
        // The row names the key, which the list offers for it.
        EXPECT_TRUE(pendencia(*l).contains(QStringLiteral("Concluir | F6"))) << pendencia(*l).toStdString();
        EXPECT_TRUE(l->pnConcluir->isVisible());
        EXPECT_TRUE(l->pnConcluir->isEnabled());
        tela.clear();
        QTest::keyClick(l->edtLoc, Qt::Key_F6);
        l->close();
        entrarComoAna();
        return mostradas();
    }
    // The sale's titles as "PARCELA|VALOR|QUITADO|COMPLEMENTAR|origin", in their order.
    QStringList titulos(int v)
    {
        QStringList r;
        Query q(dm.DBConexao, QStringLiteral("SELECT COALESCE(PARCELA, 0), VALOR, QUITADO, COMPLEMENTAR, "
                                             "IIF(ID_TITULO_ORIGEM IS NULL, '', 'ORIGEM') FROM FIN_CTARECEBER WHERE "
                                             "IDVENDA = :V ORDER BY CODIGO"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next())
            r << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(q.field(0).asInteger())
                     .arg(q.field(1).asCurrency().toXml(2), q.field(2).asString().trimmed(),
                          q.field(3).asString().trimmed(), q.field(4).asString());
        return r;
    }
    // Every register movement and bank credit of the sale, whatever posted it.
    int dinheiroDaVenda(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", v}})
               + static_cast<int>(bancoDaVenda(v).size());
    }
};

// --- Closed as authorised -------------------------------------------------------------------------

// What happens in the office between the kill and "Concluir | F6".
enum class TMudanca {
    ParcelaRecebidaEmParte, // the first instalment received in part, its rest a remainder title
    ImpostoDoProduto,       // the product's ICMS situation and origin changed in its register
    CstQueNaoSeEmite,       // sold to an ICMS contributor, the product's ICMS situation changed to one no
                            // document is built with
    ReformaDesligada,       // issued with the tax reform's groups and selective tax; the setting off since
    Todas,                  // the receipt and both product changes at once
};

struct CasoFechamento
{
    const char* nome;
    const char* passo; // where the driver's "F3 | Transmitir" is killed
    TMudanca mudanca;
    const char* tipo = "FPCREDITOLOJA"; // the payment kind
};

void PrintTo(const CasoFechamento& c, std::ostream* os)
{
    *os << c.nome;
}

class RegistroDaSefazFechamento : public RegistroDaSefazFechamentoBase,
                                  public ::testing::WithParamInterface<CasoFechamento>
{
protected:
    static bool inclui(TMudanca m)
    {
        return GetParam().mudanca == m || (GetParam().mudanca == TMudanca::Todas && m != TMudanca::ReformaDesligada);
    }

    // The beer carries IBS, CBS and the selective tax, and the company issues the reform's groups.
    void reformaLigada()
    {
        const int integral = valorInteiro(
            QStringLiteral("SELECT ID FROM CAD_CST_IBS_CBS WHERE CST_CODIGO = '000' AND CCLASSTRIB = '000001'"));
        ASSERT_GT(integral, 0) << "the IBS/CBS situation of full taxation";
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CUSTOM_ID_CST_IBS_CBS = :S, CUSTOM_ALIQ_IBS_UF = 0.1, "
                                "CUSTOM_ALIQ_CBS = 0.9, CUSTOM_ALIQ_IS = 2 WHERE CODIGO = :P"),
                 {{"S", integral}, {"P", cerveja}});
        empresaColunas({{QStringLiteral("GERA_REFORMA_TRIBUTARIA"), QStringLiteral("SIM")}});
    }
    void receberEmParte(int v)
    {
        const int primeira = valorInteiro(
            QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :V AND PARCELA = 1"), {{"V", v}});
        TFrmCtaReceberBaixasLogica baixa(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(baixa.Abrir(primeira));
        baixa.IniciarBaixa();
        baixa.VALOR_PAGO = QStringLiteral("4,00");
        tela.clear();
        tela.answer(true); // "... gerar uma parcela complementar?"
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(baixa.Baixar(foco)) << mostradas().join(u'\n').toStdString();
        ASSERT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE ID_TITULO_ORIGEM = :T AND "
                                              "COMPLEMENTAR = 'SIM' AND IDVENDA = :V"),
                               {{"T", primeira}, {"V", v}}),
                  1)
            << "the rest is a remainder title of the sale";
    }
};

TEST_P(RegistroDaSefazFechamento, ConcluirFechaComoFoiAutorizada)
{
    const CasoFechamento& caso = GetParam();
    if (inclui(TMudanca::ReformaDesligada)) {
        reformaLigada();
        if (HasFatalFailure())
            return;
    }
    // A contributor's document carries each item's ICMS situation as the product's register says.
    if (inclui(TMudanca::CstQueNaoSeEmite))
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET CONTRIBUINTE_ICMS = '1', INSC_ESTADUAL = '110042490114' WHERE "
                                "CODIGO = :C"),
                 {{"C", cliente()}});
    int p = 0;
    const int v = autorizadaEMorta(caso.passo, p, caso.tipo);
    if (v == 0)
        return;
    const bool prazo = QLatin1String(caso.tipo) == QLatin1String("FPCREDITOLOJA");
    const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    ASSERT_EQ(doNumero(numero).size(), 1) << "the authority authorised it before the kill";
    const bool respondida = QLatin1String(caso.passo) == QLatin1String("transmissaonfe.caixa");
    ASSERT_EQ(estado(v), respondida ? QStringLiteral("TRANSMITIDO|100|SIM|%1").arg(numero)
                                    : QStringLiteral("ABERTO|1|NAO|%1").arg(numero));
    if (inclui(TMudanca::ReformaDesligada)) {
        ASSERT_TRUE(doNumero(numero)[0].xml.contains(QStringLiteral("<ISTot>"))) << "issued with the selective tax";
    }

    // In the office, before anybody finishes it.
    if (inclui(TMudanca::ParcelaRecebidaEmParte)) {
        ASSERT_TRUE(respondida) << "only an NF-e in force has its instalments received";
        receberEmParte(v);
        if (HasFatalFailure())
            return;
    }
    if (inclui(TMudanca::ImpostoDoProduto))
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 60, ID_CEST = '0300700', ID_CST_ORIGEM = 2 WHERE CODIGO = :P"),
                 {{"P", cerveja}});
    if (inclui(TMudanca::CstQueNaoSeEmite))
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 99 WHERE CODIGO = :P"), {{"P", cerveja}});
    if (inclui(TMudanca::ReformaDesligada))
        empresaColunas({{QStringLiteral("GERA_REFORMA_TRIBUTARIA"), QStringLiteral("NAO")}});
    const QStringList titulosAntes = titulos(v);
    const int dinheiroAntes = dinheiroDaVenda(v);
    const int documentos = static_cast<int>(autoridade->documentos().size());

    const QStringList ditas = concluirPelaLista(v);
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero)) << ditas.join(u'\n').toStdString();
    for (const QString& m : ditas) {
        EXPECT_FALSE(m.contains(QStringLiteral("Cancele"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("valores diferentes"))) << m.toStdString();
    }
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(vendasDoPedido(p), 1);
    // The store's instalments are the money: the closing posts nothing, and the titles stay as the
    // payment tab and the receipt left them. Cash goes into the register the sale names, once.
    EXPECT_EQ(dinheiroDaVenda(v), dinheiroAntes + (prazo ? 0 : 1));
    if (!prazo) {
        EXPECT_EQ(movimentos(v, caixa()), 1);
    }
    EXPECT_EQ(titulos(v), titulosAntes);
    const int dinheiroDepois = dinheiroDaVenda(v);
    EXPECT_EQ(static_cast<int>(autoridade->documentos().size()), documentos) << "nothing sent again";
    EXPECT_EQ(doNumero(numero).size(), 1);

    // Pressed again on a list read before: told, nothing posted or billed twice.
    entrarComoGerente();
    QPointer<TFrmNotaFiscal> l = lista(AbaTransmitida, v);
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->pnConcluir->isEnabled()) << "closed: the key is no longer offered for it";
    tela.clear();
    l->BtnConcluirClick();
    l->close();
    EXPECT_TRUE(mostrou(QStringLiteral("já está concluída"))) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(dinheiroDaVenda(v), dinheiroDepois);
    EXPECT_EQ(titulos(v), titulosAntes);
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
}

INSTANTIATE_TEST_SUITE_P(
    Mudancas, RegistroDaSefazFechamento,
    ::testing::Values(
        CasoFechamento{"ParcelaRecebidaEmParte", "transmissaonfe.caixa", TMudanca::ParcelaRecebidaEmParte},
        CasoFechamento{"ImpostoDoProdutoRespostaNaoGravada", "transmissaonfe.retorno", TMudanca::ImpostoDoProduto},
        CasoFechamento{"ImpostoDoProdutoRespostaGravada", "transmissaonfe.caixa", TMudanca::ImpostoDoProduto},
        CasoFechamento{"ImpostoDoProdutoEmDinheiro", "transmissaonfe.retorno", TMudanca::ImpostoDoProduto, "FPDINHEIRO"},
        CasoFechamento{"CstQueNaoSeEmiteRespostaNaoGravada", "transmissaonfe.retorno", TMudanca::CstQueNaoSeEmite},
        CasoFechamento{"CstQueNaoSeEmiteRespostaGravada", "transmissaonfe.caixa", TMudanca::CstQueNaoSeEmite},
        // Paid in cash: on the store's instalments the selective tax makes the payments exceed vNF.
        CasoFechamento{"ReformaDesligadaRespostaNaoGravada", "transmissaonfe.retorno", TMudanca::ReformaDesligada,
                       "FPDINHEIRO"},
        CasoFechamento{"ReformaDesligadaRespostaGravada", "transmissaonfe.caixa", TMudanca::ReformaDesligada,
                       "FPDINHEIRO"},
        CasoFechamento{"TodasRespostaGravada", "transmissaonfe.caixa", TMudanca::Todas}),
    [](const ::testing::TestParamInfo<CasoFechamento>& caso) { return std::string(caso.param.nome); });

// --- Refused with what differs --------------------------------------------------------------------

struct CasoDiferenca
{
    const char* nome;
    const char* passo;
    // What an earlier version let change in the sale after its send (on its rows, :V the sale).
    QStringList comandos;
    // Each line the refusal names.
    QStringList diferencas;
};

void PrintTo(const CasoDiferenca& c, std::ostream* os)
{
    *os << c.nome;
}

class RegistroDaSefazFechamentoDiferente : public RegistroDaSefazFechamentoBase,
                                           public ::testing::WithParamInterface<CasoDiferenca>
{
};

TEST_P(RegistroDaSefazFechamentoDiferente, RecusadaComOQueDifere)
{
    const CasoDiferenca& caso = GetParam();
    int p = 0;
    const int v = autorizadaEMorta(caso.passo, p);
    if (v == 0)
        return;
    const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    ASSERT_EQ(doNumero(numero).size(), 1);
    // What the sale's rows became by hand: payment rows go around the guard of a sale that takes
    // no payments, as only a change outside the program could.
    comVendaAberta(v, [&] {
        for (const QString& comando : caso.comandos)
            executar(comando, {{"V", v}});
    });
    const QStringList titulosAntes = titulos(v);

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const QString ditas = concluirPelaLista(v).join(u'\n');
        // The document stands as the authority holds it; the sale is not closed with it.
        EXPECT_EQ(estado(v), QStringLiteral("TRANSMITIDO|100|SIM|%1").arg(numero)) << ditas.toStdString();
        EXPECT_TRUE(ditas.contains(QStringLiteral("A NF-e %1 foi autorizada pela SEFAZ").arg(numero))) << ditas.toStdString();
        EXPECT_TRUE(ditas.contains(QStringLiteral("com valores diferentes dos da venda"))) << ditas.toStdString();
        for (const QString& d : caso.diferencas)
            EXPECT_TRUE(ditas.contains(QStringLiteral("\r\n- ") + d)) << d.toStdString() << "\n" << ditas.toStdString();
        EXPECT_TRUE(ditas.contains(QStringLiteral("Ela está na aba \"Transmitida\": \"Cancelar | F4\""))) << ditas.toStdString();
        EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("ABERTO"));
        EXPECT_EQ(dinheiroDaVenda(v), 0);
        EXPECT_EQ(titulos(v), titulosAntes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Diferencas, RegistroDaSefazFechamentoDiferente,
    ::testing::Values(
        CasoDiferenca{"QuantidadeRespostaNaoGravada", "transmissaonfe.retorno",
                      {QStringLiteral("UPDATE VENDAS_ITENS SET QUANTIDADE = 3, VLR_TOTAL = 30 WHERE CODIGO = :V"),
                       QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 30, VALOR_PRODUTOS = 30 WHERE CODIGO = :V")},
                      {QStringLiteral("item 1 (CERVEJA), quantidade: 2,0000 na NF-e autorizada, 3,0000 na venda"),
                       QStringLiteral("total: R$ 20,00 na NF-e autorizada, R$ 30,00 na venda")}},
        CasoDiferenca{"PrecoRespostaGravada", "transmissaonfe.caixa",
                      {QStringLiteral("UPDATE VENDAS_ITENS SET VLR_UNIT = 9.5, VLR_TOTAL = 19 WHERE CODIGO = :V"),
                       QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 19 WHERE CODIGO = :V")},
                      {QStringLiteral("item 1 (CERVEJA), valor unitário: R$ 10,00 na NF-e autorizada, R$ 9,50 na venda"),
                       QStringLiteral("total: R$ 20,00 na NF-e autorizada, R$ 19,00 na venda")}},
        CasoDiferenca{"DescontoRespostaGravada", "transmissaonfe.caixa",
                      {QStringLiteral("UPDATE VENDAS_ITENS SET VLR_DESCONTO = 2, VLR_TOTAL = 18 WHERE CODIGO = :V")},
                      {QStringLiteral("item 1 (CERVEJA), desconto: R$ 0,00 na NF-e autorizada, R$ 2,00 na venda")}},
        // A due date put off is no difference (RegistroDaSefazFechamentoTituloEditado); two
        // instalments made one is.
        CasoDiferenca{"ParcelasJuntadasRespostaGravada", "transmissaonfe.caixa",
                      {QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE IDVENDA = :V AND PARCELA = 2"),
                       QStringLiteral("UPDATE FIN_CTARECEBER SET VALOR = 20 WHERE IDVENDA = :V AND PARCELA = 1")},
                      {QStringLiteral("parcelas: 2 na NF-e autorizada, 1 na venda")}},
        CasoDiferenca{"ValorDaParcelaRespostaGravada", "transmissaonfe.caixa",
                      {QStringLiteral("UPDATE FIN_CTARECEBER SET VALOR = VALOR + 5 WHERE IDVENDA = :V AND PARCELA = 1")},
                      {QStringLiteral("parcela 001, valor: R$ 10,00 na NF-e autorizada, R$ 15,00 na venda")}},
        CasoDiferenca{"FormaDePagamentoRespostaGravada", "transmissaonfe.caixa",
                      {QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = (SELECT MIN(CODIGO) FROM CAD_FORMAPAGTO WHERE "
                                      "TIPO_PAGAMENTO = 'FPINSTANTANEO') WHERE CODIGO = :V")},
                      {QStringLiteral("pagamento: Cartão da Loja (Private Label) na NF-e autorizada, PIX - Estático na "
                                      "venda")}},
        CasoDiferenca{"ItemAMaisRespostaNaoGravada", "transmissaonfe.retorno",
                      {QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA_PRODUTO, "
                                      "DESCRICAO, UND, CFOP, QUANTIDADE, VLR_UNIT, VLR_TOTAL) SELECT CODIGO, 2, EMPRESA, "
                                      "ID_PRODUTO, REFERENCIA_PRODUTO, 'CERVEJA PRETA', UND, CFOP, 1, 10, 10 FROM "
                                      "VENDAS_ITENS WHERE CODIGO = :V AND ITEM = 1"),
                       QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 30 WHERE CODIGO = :V")},
                      {QStringLiteral("item 2 (CERVEJA PRETA): na venda, não na NF-e autorizada"),
                       QStringLiteral("total: R$ 20,00 na NF-e autorizada, R$ 30,00 na venda")}}),
    [](const ::testing::TestParamInfo<CasoDiferenca>& caso) { return std::string(caso.param.nome); });

} // namespace
