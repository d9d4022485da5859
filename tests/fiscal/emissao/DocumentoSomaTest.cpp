// Every document adds up and declares each item's own taxes: NF-e sales computed by the wizard's
// chain (prices with four decimals, quantities with three, discounts), sent by "Transmitir" to
// the strict simulated authority, which checks vProd against qCom × vUnCom, each total against
// its items, vNF against its parts and the IBS/CBS amounts against base × effective rate; the
// item's product found by its code, never by a reference that happens to equal it; the ICMS-ST
// computed for a CST 10 item declared; and the counter's builder writing the same reform groups
// as the NF-e's from the same stored items.

#include <gtest/gtest.h>

#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/nfce/TGeradorNFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "pos/TModuloPDV.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/LeitorXmlAutoridade.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TestPki.h"

namespace {

using C = VendasFiscaisTeste::Colunas;
using A = TAutoridadeSimulada;

class DocumentoSoma : public VendasFiscaisTeste
{
protected:
    void preparar(bool reforma = false)
    {
        montar(3, reforma);
        autoridade = std::make_unique<A>(sefaz());
        autoridade->registrarCsc(QString::fromLatin1(TestPki::CNPJ), 1, QString::fromLatin1(CSC));
        empresaColunas({{QStringLiteral("PLA_CONTAS_VENDASPADRAO"), 11}});
        modulo().ConfigurarGeradorDANFE();
        if (auto* danfe = dynamic_cast<TFisNFeDANFeRelatorio*>(modulo().FisNFe1().DANFE()))
            danfe->MostrarPreview = true;
    }
    // A normal-regime product of company 1 with the columns given: the rates the items vendaNFe
    // writes for it (ICMS 18 %, PIS 1,65 %, COFINS 7,6 %), so that the taxes computed again from
    // it before the number are the ones stored.
    int produtoNormal(const C& colunas = {})
    {
        C todas = {{QStringLiteral("ID_CST_ICMS"), 0},        {QStringLiteral("ID_CST_PIS"), 1},
                   {QStringLiteral("ID_CST_COFINS"), 1},      {QStringLiteral("ALIQ_ICMS"), moeda("18")},
                   {QStringLiteral("ALIQ_PIS"), moeda("1.65")}, {QStringLiteral("ALIQ_COFINS"), moeda("7.6")}};
        todas << colunas;
        return produto(todas);
    }
    // The wizard's sale of those items, paid in cash, sent by "Transmitir": the authority's
    // document of that number (cStat 0 when none was authorised).
    A::TDocumento transmitir(const QList<ItemVenda>& itens, int& venda)
    {
        venda = vendaNFe(itens,
                         {{QStringLiteral("NUMERO_NOTAFISCAL"), 0},
                          {QStringLiteral("TIPO_NF"), QStringLiteral("NFE")},
                          {QStringLiteral("ID_CAIXA"), caixa()},
                          {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1")},
                          {QStringLiteral("NFE_VALIDADO"), QStringLiteral("SIM")}},
                         0);
        TTransmissaoNFe t(dm, modulo(), venda);
        t.VerificarInternet = [] { return true; };
        EXPECT_EQ(t.Executar(), TFimTransmissao::Concluida) << mensagens().toStdString();
        const int numero = valorInteiro(QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}});
        for (const A::TDocumento& d : autoridade->documentos())
            if (d.modelo == 55 && d.numero == numero)
                return d;
        return {};
    }
    QString mensagens() const
    {
        QStringList t;
        for (const auto& m : tela.messages())
            t << m.text;
        return t.join(QStringLiteral(" | "));
    }
    Currency dinheiroDaVenda(const char* coluna, int venda)
    {
        return valorDinheiro(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QLatin1String(coluna)),
                             {{"V", venda}});
    }
    // A field of the document as the authority received it ("det[2]/n:prod/n:vProd" below infNFe).
    static QString campo(const A::TDocumento& d, const QString& caminho)
    {
        const LeitorXmlAutoridade xml(d.xml.toUtf8());
        return xml.texto((QStringLiteral("/n:NFe/n:infNFe/n:") + caminho).toUtf8().constData());
    }

    RecordingPreviewer previa;
    std::unique_ptr<A> autoridade;
};

// --- One price, one rounding -------------------------------------------------------------------

struct CasoPreco
{
    const char* nome;
    QList<std::array<const char*, 3>> itens; // quantity, unit price, discount per cent
};

class DocumentoSomaPreco : public DocumentoSoma, public ::testing::WithParamInterface<CasoPreco>
{
};

TEST_P(DocumentoSomaPreco, AutorizadaComOTotalDaVenda)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    preparar();
    const int p = produtoNormal();
    QList<ItemVenda> itens;
    for (const auto& [q, u, d] : GetParam().itens)
        itens.append({p, q, u, d});
    int venda = 0;
    const A::TDocumento doc = transmitir(itens, venda);
    ASSERT_EQ(doc.cStat, 100) << mensagens().toStdString();
    const Currency total = dinheiroDaVenda("TOTAL_NF", venda);
    EXPECT_EQ(campo(doc, QStringLiteral("total/n:ICMSTot/n:vNF")), total.toXml(2));
    // The cash the sale posted is the document's total.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VLR_CREDITO) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", venda}}),
              total);
    // Each item: its total is its gross less its discount, the gross quantity × the stored price.
    Currency soma;
    for (int i = 0; i < itens.size(); ++i) {
        const QString det = QStringLiteral("det[%1]/n:prod/n:").arg(i + 1);
        const Currency vProd = *Currency::fromXml(campo(doc, det + QStringLiteral("vProd")));
        const Currency vDesc = Currency::fromXml(campo(doc, det + QStringLiteral("vDesc"))).value_or(Currency());
        EXPECT_EQ(vProd, TUtilitarios::ValorBrutoItem(dinheiro(itens[i].quantidade), dinheiro(itens[i].unitario)));
        soma += vProd - vDesc;
    }
    EXPECT_EQ(soma, total);
}

INSTANTIATE_TEST_SUITE_P(
    DocumentoSoma, DocumentoSomaPreco,
    ::testing::Values(CasoPreco{"TresPorUmTerco", {{"3", "13.333", "0"}}},
                      CasoPreco{"QuatroCasas", {{"3", "13.3330", "0"}, {"2", "7.1234", "0"}}},
                      CasoPreco{"PesoEDesconto", {{"0.345", "10.9990", "0"}, {"7.125", "3.3333", "12.5"}}},
                      CasoPreco{"DescontoRedondo", {{"10", "50", "10"}, {"1", "0.0125", "0"}, {"2.5", "19.9999", "3"}}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// --- The item's own product --------------------------------------------------------------------

// Rice (CST 00, 18 %, origin 0) beside a soft drink whose reference is rice's code (CST 60,
// origin 2), and a product of company 2 whose reference is the soft drink's code (CST 41): each
// item declares its own product's situation, origin and GTIN, and rice's ICMS.
TEST_F(DocumentoSoma, CadaItemDeclaraOProprioProduto)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    preparar();
    const int arroz = produtoNormal({{QStringLiteral("DESCRICAO"), QStringLiteral("ARROZ")},
                                     {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315507")}});
    const int refrigerante = produtoNormal({{QStringLiteral("DESCRICAO"), QStringLiteral("REFRIGERANTE")},
                                            {QStringLiteral("ID_CST_ICMS"), 60},
                                            {QStringLiteral("ID_CEST"), QStringLiteral("0300700")},
                                            {QStringLiteral("ID_CST_ORIGEM"), 2},
                                            {QStringLiteral("REFERENCIA"), QString::number(arroz)},
                                            {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7894900011517")}});
    (void)produtoNormal({{QStringLiteral("EMPRESA"), 2},
                         {QStringLiteral("ID_CST_ICMS"), 41},
                         {QStringLiteral("ID_CST_ORIGEM"), 1},
                         {QStringLiteral("REFERENCIA"), QString::number(refrigerante)}});
    int venda = 0;
    const A::TDocumento doc = transmitir({{arroz, "2", "10"}, {refrigerante, "1", "5"}}, venda);
    ASSERT_EQ(doc.cStat, 100) << mensagens().toStdString();
    EXPECT_EQ(campo(doc, QStringLiteral("det[1]/n:imposto/n:ICMS/n:ICMS00/n:orig")), QStringLiteral("0"));
    EXPECT_EQ(campo(doc, QStringLiteral("det[1]/n:imposto/n:ICMS/n:ICMS00/n:vICMS")), QStringLiteral("3.60"));
    EXPECT_EQ(campo(doc, QStringLiteral("det[1]/n:prod/n:cEAN")), QStringLiteral("7891000315507"));
    EXPECT_EQ(campo(doc, QStringLiteral("det[2]/n:imposto/n:ICMS/n:ICMS60/n:orig")), QStringLiteral("2"));
    EXPECT_EQ(campo(doc, QStringLiteral("det[2]/n:prod/n:cEAN")), QStringLiteral("7894900011517"));
    EXPECT_EQ(campo(doc, QStringLiteral("total/n:ICMSTot/n:vICMS")), QStringLiteral("3.60"));
}

// --- ICMS-ST -----------------------------------------------------------------------------------

// An item of 100,00 at 18 % with a 30 % margin: the substitution's base is 130,00 and it is
// charged at the item's 18 % less the item's own ICMS; the base, the margin, the rate and the
// value the wizard stored are declared in the item's group and in the totals, and counted in vNF
// and the sale's total. CST 10 (own ICMS 18,00: ST 5,40), CST 70 with a third of the base
// reduced (own ICMS 12,00: ST 11,40) and CST 30 (no own ICMS: ST 23,40).
TEST_F(DocumentoSoma, SubstituicaoDeclaradaComoCalculada)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    preparar();
    // A taxpayer buying for resale: the situation of the substitution is declared to it.
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET CONTRIBUINTE_ICMS = '1', INSC_ESTADUAL = '110042490114' "
                            "WHERE CODIGO = :K"),
             {{"K", cliente()}});
    const struct
    {
        int cst;
        const char* grupo;
        const char* vICMS;
        const char* vICMSST;
    } casos[] = {{10, "ICMS10", "18.00", "5.40"}, {70, "ICMS70", "12.00", "11.40"}, {30, "ICMS30", nullptr, "23.40"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cst);
        // A substitution declares the product's CEST (rule 806).
        const int p = produtoNormal({{QStringLiteral("ID_CST_ICMS"), caso.cst},
                                     {QStringLiteral("REDBC_ICMS"), moeda("33.3333")},
                                     {QStringLiteral("ALIQ_ICMS1"), moeda("30")},
                                     {QStringLiteral("ID_CEST"), QStringLiteral("0300700")}});
        int venda = 0;
        const A::TDocumento doc = transmitir({{p, "1", "100", "0", "18", 1, {{QStringLiteral("ICMS_ST"), moeda("30")}}}}, venda);
        ASSERT_EQ(doc.cStat, 100) << mensagens().toStdString();
        const QString grupo = QStringLiteral("det[1]/n:imposto/n:ICMS/n:") + QLatin1String(caso.grupo) + QStringLiteral("/n:");
        const Currency st = valorDinheiro(QStringLiteral("SELECT VLR_ICMS_ST FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", venda}});
        EXPECT_EQ(st.toXml(2), QString::fromLatin1(caso.vICMSST));
        EXPECT_EQ(campo(doc, QStringLiteral("det[1]/n:prod/n:CEST")), QStringLiteral("0300700"));
        EXPECT_EQ(campo(doc, grupo + QStringLiteral("vBCST")), QStringLiteral("130.00"));
        EXPECT_EQ(campo(doc, grupo + QStringLiteral("pMVAST")), QStringLiteral("30.0000"));
        EXPECT_EQ(campo(doc, grupo + QStringLiteral("pICMSST")), QStringLiteral("18.0000"));
        EXPECT_EQ(campo(doc, grupo + QStringLiteral("vICMSST")), QString::fromLatin1(caso.vICMSST));
        EXPECT_EQ(campo(doc, grupo + QStringLiteral("vICMS")), caso.vICMS ? QString::fromLatin1(caso.vICMS) : QString());
        EXPECT_EQ(campo(doc, QStringLiteral("total/n:ICMSTot/n:vBCST")), QStringLiteral("130.00"));
        EXPECT_EQ(campo(doc, QStringLiteral("total/n:ICMSTot/n:vST")), st.toXml(2));
        EXPECT_EQ(campo(doc, QStringLiteral("total/n:ICMSTot/n:vNF")), (Currency(100) + st).toXml(2));
        EXPECT_EQ(dinheiroDaVenda("TOTAL_NF", venda), Currency(100) + st);
    }
}

// --- IBS and CBS -------------------------------------------------------------------------------

struct CasoReforma
{
    const char* nome;
    QList<std::pair<const char*, int>> itens;  // unit price, IBS/CBS situation id (0: CST 000)
    const char* vBCIBSCBS;
    const char* vCBS;
};

class DocumentoSomaIBSCBS : public DocumentoSoma, public ::testing::WithParamInterface<CasoReforma>
{
};

// Each situation through the wizard and "Transmitir" (authorised by the authority, which checks
// every amount against base × effective rate and the totals against the groups), then the
// counter's builder on the same stored items: the same groups and totals.
TEST_P(DocumentoSomaIBSCBS, GruposETotaisComoCalculados)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    preparar(true);
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO) VALUES "
                            "(600, '200', 'Reduzida igual', '200901', 60, 60, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO) VALUES "
                            "(601, '200', 'Reduzida diferente', '200902', 60, 40, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO) VALUES "
                            "(602, '410', 'Imune', '410901', 0, 0, 'SIM')"));
    const int p = produtoNormal();
    QList<ItemVenda> itens;
    for (const auto& [preco, situacao] : GetParam().itens) {
        C colunas;
        const QString cst = situacao == 0 ? QStringLiteral("000") : situacao == 602 ? QStringLiteral("410") : QStringLiteral("200");
        colunas << QPair<QString, QVariant>(QStringLiteral("CST_IBS_CBS"), cst);
        colunas << QPair<QString, QVariant>(QStringLiteral("CCLASS_TRIB"), cst + QStringLiteral("001"));
        if (situacao > 0)
            colunas << QPair<QString, QVariant>(QStringLiteral("ID_CST_IBS_CBS"), situacao);
        if (situacao != 602) {
            colunas << QPair<QString, QVariant>(QStringLiteral("ALIQ_IBS_UF"), moeda("0.1"));
            colunas << QPair<QString, QVariant>(QStringLiteral("ALIQ_CBS"), moeda("0.9"));
        }
        itens.append({p, "1", preco, "0", "18", 1, colunas});
    }
    int venda = 0;
    const A::TDocumento doc = transmitir(itens, venda);
    ASSERT_EQ(doc.cStat, 100) << mensagens().toStdString();
    EXPECT_EQ(campo(doc, QStringLiteral("total/n:IBSCBSTot/n:vBCIBSCBS")), QString::fromLatin1(GetParam().vBCIBSCBS));
    EXPECT_EQ(campo(doc, QStringLiteral("total/n:IBSCBSTot/n:gCBS/n:vCBS")), QString::fromLatin1(GetParam().vCBS));
    ASSERT_GT(modulo().FisNFe1().NotasFiscais().Count(), 0);
    const TNFe nfe = modulo().FisNFe1().NotasFiscais()[0].NFe();

    // The counter's builder on the same rows (it reads them whatever their state).
    executar(QStringLiteral("UPDATE VENDAS SET NOME_TERMINAL = 'CAIXA-01', VALORDINHEIRO = TOTAL_NF WHERE CODIGO = :V"),
             {{"V", venda}});
    TModuloPDV pdv(dm);
    pdv.SetCertificado();
    pdv.FisNFe1().Configuracoes().WebServices().setArquivoCA(TestPki::instance().caPem());
    TFisNFeDANFeESCPOS danfe;
    pdv.FisNFe1().setDANFE(&danfe);
    pdv.QryVenda->param(QStringLiteral("ID")).setInteger(venda);
    pdv.QryVenda->open();
    pdv.QryVendaItem->param(QStringLiteral("ID")).setInteger(venda);
    pdv.QryVendaItem->open();
    Registros::TClienteRecord consumidor;
    TGeradorNFCe gerador(pdv.FisNFe1(), consumidor, SessaoEmpresa->DadosEmpresa(), SessaoEmpresa->TerminalAtual(),
                         *pdv.QryVenda, *pdv.QryVendaItem, *pdv.QryGetCartao);
    gerador.GerarNFCe(900, false);
    const TNFe& nfce = pdv.FisNFe1().NotasFiscais()[0].NFe();
    ASSERT_EQ(nfce.Det.Count(), nfe.Det.Count());
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TgIBSCBS& a = nfe.Det[i].Imposto.IBSCBS.gIBSCBS;
        const TgIBSCBS& b = nfce.Det[i].Imposto.IBSCBS.gIBSCBS;
        EXPECT_EQ(nfce.Det[i].Imposto.IBSCBS.CST, nfe.Det[i].Imposto.IBSCBS.CST) << i;
        EXPECT_DOUBLE_EQ(b.vBC, a.vBC) << i;
        EXPECT_DOUBLE_EQ(b.gIBSUF.gRed.pAliqEfet, a.gIBSUF.gRed.pAliqEfet) << i;
        EXPECT_DOUBLE_EQ(b.gCBS.gRed.pAliqEfet, a.gCBS.gRed.pAliqEfet) << i;
        EXPECT_DOUBLE_EQ(b.gIBSUF.vIBSUF, a.gIBSUF.vIBSUF) << i;
        EXPECT_DOUBLE_EQ(b.gCBS.vCBS, a.gCBS.vCBS) << i;
    }
    EXPECT_DOUBLE_EQ(nfce.Total.IBSCBSTot.vBCIBSCBS, nfe.Total.IBSCBSTot.vBCIBSCBS);
    EXPECT_DOUBLE_EQ(nfce.Total.IBSCBSTot.gCBS.vCBS, nfe.Total.IBSCBSTot.gCBS.vCBS);
    EXPECT_DOUBLE_EQ(nfce.Total.IBSCBSTot.gIBS.vIBS, nfe.Total.IBSCBSTot.gIBS.vIBS);

    // And the counter's document is authorised too.
    pdv.FisNFe1().NotasFiscais()[0].Assinar();
    EXPECT_TRUE(pdv.FisNFe1().Enviar(1, false, true)) << mensagens().toStdString();
    bool autorizada = false;
    for (const A::TDocumento& d : autoridade->documentos())
        autorizada = autorizada || (d.modelo == 65 && d.numero == 900 && d.cStat == 100);
    EXPECT_TRUE(autorizada);
}

INSTANTIATE_TEST_SUITE_P(
    DocumentoSoma, DocumentoSomaIBSCBS,
    ::testing::Values(CasoReforma{"Integral", {{"100", 0}}, "100.00", "0.90"},
                      CasoReforma{"ReduzidaIgual", {{"100", 600}}, "100.00", "0.36"},
                      CasoReforma{"ReduzidaDiferente", {{"100", 601}}, "100.00", "0.54"},
                      CasoReforma{"ImuneAoLadoDeTributado", {{"100", 0}, {"50", 602}}, "100.00", "0.90"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
