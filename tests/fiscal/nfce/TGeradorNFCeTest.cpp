// The counter's NFC-e from the sale being concluded: point-of-sale rows of the fiscal test shop,
// read through the point-of-sale module's own queries, become documents that pass the schema, the
// local rules and xmlsec1; identification, customer, payments, card brands, GTIN, regimes, fuel,
// QR version, the accountant and the tax display.

#include <memory>

#include <gtest/gtest.h>

#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/nfce/TGeradorNFCe.h"
#include "core/TSessaoEmpresa.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "pos/TModuloPDV.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

using C = VendasFiscaisTeste::Colunas;
using F = TnfFormaPagamento;

// Builds point-of-sale rows in the fiscal test shop, opens them through the point-of-sale module's
// own sale and item queries, and runs the NFC-e generator on them; tests then read the resulting
// document and the DANFe display options. Call preparar first, then venda, then gerar: gerar picks
// the newest open sale, so each venda closes the previous one.
class GeradorNFCe : public VendasFiscaisTeste
{
protected:
    // One line of a sale. The quantity, unit price and discount are decimal strings, so each case
    // writes exact amounts, which venda turns into Currency.
    struct Item
    {
        // Product id, as returned by produto(); 0 when the case sets none.
        int produto = 0;
        const char* quantidade = "1";
        const char* unitario = "10";
        const char* desconto = "0";
        // Extra VENDAS_ITENS columns. A name already in the default row replaces that value; any
        // other name is appended.
        C colunas = {};
    };

    // regime and reforma go to montar. A module is created for each call, with a certificate and a
    // fixed -03:00 zone, so document times do not depend on the host's zone.
    void preparar(int regime = 1, bool reforma = false)
    {
        montar(regime, reforma);
        pdv = std::make_unique<TModuloPDV>(dm);
        pdv->SetCertificado();
        pdv->FisNFe1().Configuracoes().WebServices().setTimeZoneConf({TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});
        danfe = std::make_unique<TFisNFeDANFeESCPOS>();
        // The ESC/POS DANFe is attached so that the generator fills its Opcoes, which the tests
        // read for the tax display.
        pdv->FisNFe1().setDANFE(danfe.get());
        // The default product for most sales: CSOSN 102, PIS/COFINS 49, and a barcode that the
        // tests expect back as cEAN.
        simples = produto({{QStringLiteral("ID_CSOSN_ICMS"), 102}, {QStringLiteral("ID_CST_PIS"), 49}, {QStringLiteral("ID_CST_COFINS"), 49},
                           {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315507")}});
    }
    // An open sale of the terminal with its items (the earlier one closed); its CODIGO.
    int venda(const QList<Item>& itens, const C& colunas = {})
    {
        // gerar selects MAX(CODIGO) among sales with STATUS 'ABERTO'. Earlier open sales are
        // closed here so that the new one is the only candidate.
        SituacaoDeTeste::ConcluirAbertas(dm.DBConexao);
        C linha = {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("STATUS"), QStringLiteral("ABERTO")},
                   {QStringLiteral("NOME_TERMINAL"), QStringLiteral("CAIXA-01")}, {QStringLiteral("CFOP"), 5102}};
        // Each override removes any default entry with the same column and then appends itself.
        // The i-- after removeAt keeps the index on the entry that moved into the freed slot.
        for (const auto& par : colunas) {
            for (int i = 0; i < linha.size(); ++i)
                if (linha[i].first == par.first)
                    linha.removeAt(i--);
            linha << par;
        }
        const int v = inserir(QStringLiteral("VENDAS"), linha, QStringLiteral("CODIGO")).toInt();
        // Item numbers start at 1 for each sale, and DESCRICAO becomes "ITEM n" from that counter.
        int n = 0;
        total = Currency();
        for (const Item& i : itens) {
            const Currency q = dinheiro(i.quantidade);
            const Currency u = dinheiro(i.unitario);
            const Currency d = dinheiro(i.desconto);
            // The gross amount is q·u/1, rounded by ABNT to 2 places. For example, "2" × "10.50"
            // gives 21.00. The discount is subtracted afterwards, so VLR_TOTAL = bruto − desconto.
            const Currency bruto = Currency::multiplicarDividirABNT(q, u, Currency(1), 2);
            total += bruto - d;
            // IN_VL_FEDERAL and IN_VL_ESTADUAL are 13 % and 18 % of the gross amount before
            // discount, rounded to 4 places. These are the figures the tax display sums.
            C item = {{QStringLiteral("CODIGO"), v},
                      {QStringLiteral("ITEM"), ++n},
                      {QStringLiteral("EMPRESA"), 1},
                      {QStringLiteral("ID_PRODUTO"), i.produto},
                      {QStringLiteral("DESCRICAO"), QStringLiteral("ITEM %1").arg(n)},
                      {QStringLiteral("UND"), QStringLiteral("UN")},
                      {QStringLiteral("NCM"), QStringLiteral("22030000")},
                      {QStringLiteral("CFOP"), 5102},
                      {QStringLiteral("QUANTIDADE"), QVariant::fromValue(q)},
                      {QStringLiteral("VLR_UNIT"), QVariant::fromValue(u)},
                      {QStringLiteral("VLR_DESCONTO"), QVariant::fromValue(d)},
                      {QStringLiteral("VLR_TOTAL"), QVariant::fromValue(bruto - d)},
                      {QStringLiteral("IN_VL_FEDERAL"), QVariant::fromValue(Currency::multiplicarDividirABNT(bruto, Currency(13), Currency(100), 4))},
                      {QStringLiteral("IN_VL_ESTADUAL"), QVariant::fromValue(Currency::multiplicarDividirABNT(bruto, Currency(18), Currency(100), 4))}};
            // Column overrides are applied in place, keeping the default order. Names not in the
            // default row are appended to the end.
            for (const auto& par : i.colunas) {
                bool trocada = false;
                for (auto& e : item)
                    if (e.first == par.first) {
                        e.second = par.second;
                        trocada = true;
                    }
                if (!trocada)
                    item << par;
            }
            inserir(QStringLiteral("VENDAS_ITENS"), item);
        }
        return v;
    }
    // Builds the open sale's NFC-e; nullptr with `falha` when the build raised.
    NotaFiscal* gerar(int numero = 501, bool contingencia = false)
    {
        // The screen holds its one open sale by its id.
        pdv->QryVenda->param(QStringLiteral("ID")).setInteger(
            valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM VENDAS WHERE STATUS = 'ABERTO'")));
        // The sale query must be open before the item query's ID can be taken from its CODIGO
        // field.
        pdv->QryVenda->open();
        pdv->QryVendaItem->param(QStringLiteral("ID")).setInteger(pdv->QryVenda->field(QStringLiteral("CODIGO")).asInteger());
        pdv->QryVendaItem->open();
        // A new generator is created for each call over the open queries, the current customer
        // record and the session's company and terminal. Contigencia() and ItensSemRetido()
        // therefore reflect only the last build.
        gerador = std::make_unique<TGeradorNFCe>(pdv->FisNFe1(), cliente, SessaoEmpresa->DadosEmpresa(),
                                                 SessaoEmpresa->TerminalAtual(), *pdv->QryVenda, *pdv->QryVendaItem,
                                                 *pdv->QryGetCartao);
        // Both outcome flags are reset so that a failure of an earlier build is not reported for
        // this one.
        falha.clear();
        abortada = false;
        try {
            gerador->GerarNFCe(numero, contingencia);
        } catch (const EGeracaoAbortada&) {
            abortada = true;
            return nullptr;
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
            return nullptr;
        }
        pdv->QryVenda->close();
        pdv->QryVendaItem->close();
        // The built document is the first entry of the module's NFe collection.
        return &pdv->FisNFe1().NotasFiscais()[0];
    }
    // Σ vPag − vTroco = vNF = Σ(vProd − vDesc + vOutro), and vProd the items' sum.
    static void conferirTotais(const TNFe& nfe)
    {
        // The totals are recomputed independently of the generator's sums. In the identification
        // case, vProd = 21.00 + 3.99 = 24.99, vNF = 24.99 − 0.50 = 24.49, and the cash of 24.49
        // with no change matches vNF.
        Currency vProd, vNF, pagos;
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            vProd += nfe.Det[i].Prod.vProd;
            vNF += nfe.Det[i].Prod.vProd - nfe.Det[i].Prod.vDesc + nfe.Det[i].Prod.vOutro;
        }
        for (int i = 0; i < nfe.pag.Count(); ++i)
            pagos += nfe.pag[i].vPag;
        EXPECT_EQ(nfe.Total.ICMSTot.vProd, vProd);
        EXPECT_EQ(nfe.Total.ICMSTot.vNF, vNF);
        EXPECT_EQ(pagos - nfe.pag.vTroco, nfe.Total.ICMSTot.vNF);
    }
    // Inserts one unsettled card receipt for the sale. The NSU groups receipts into one payment,
    // and the brand code is checked in Payments.
    void cartao(int venda, const char* especie, const char* nsu, int bandeira, const char* valor)
    {
        inserir(QStringLiteral("FIN_CARTAO"),
                {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("IDVENDA"), venda},
                 {QStringLiteral("ESPECIE"), QString::fromLatin1(especie)}, {QStringLiteral("CARTAO_NSU"), QString::fromLatin1(nsu)},
                 {QStringLiteral("CARTAO_BANDEIRA"), bandeira}, {QStringLiteral("CARTAO_CNPJ"), QStringLiteral("01425787000104")},
                 {QStringLiteral("VALOR"), moeda(valor)}, {QStringLiteral("QUITADO"), QStringLiteral("NAO")}});
    }
    // Inserts one unsettled instalment of the given kind, the rows the store-credit and cheque
    // cases are paid with.
    void parcela(int venda, const char* especie, const char* valor)
    {
        inserir(QStringLiteral("FIN_CTARECEBER"),
                {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("IDVENDA"), venda},
                 {QStringLiteral("ESPECIE"), QString::fromLatin1(especie)}, {QStringLiteral("VALOR"), moeda(valor)},
                 {QStringLiteral("PARCELA"), 1}, {QStringLiteral("QUITADO"), QStringLiteral("NAO")}});
    }

    // Owns the point-of-sale module whose queries and NFe component every build uses.
    std::unique_ptr<TModuloPDV> pdv;
    std::unique_ptr<TFisNFeDANFeESCPOS> danfe;
    std::unique_ptr<TGeradorNFCe> gerador;
    // Passed to every generator. It stays empty unless a test loads it with GetByID, and Limpar
    // empties it again.
    Registros::TClienteRecord cliente;
    // Id of the default product created in preparar.
    int simples = 0;
    Currency total;
    // Message of the last non-abort exception thrown by gerar; empty after a successful build.
    QString falha;
    // Set only when the last build threw EGeracaoAbortada.
    bool abortada = false;
};

// The identification constants, the number written into the sale, the customer's record, the
// accountant, the tax display; then the off-line contingency and the QR version of the terminal.
TEST_F(GeradorNFCe, IdentificationCustomerAndDisplay)
{
    preparar();
    // The accountant's CNPJ is stored with punctuation. The test expects autXML to carry only its
    // 14 digits.
    const QString contador = inserir(QStringLiteral("CONTADOR"),
                                     {{QStringLiteral("NOME"), QStringLiteral("CONTABIL")},
                                      {QStringLiteral("CNPJ"), QStringLiteral("45.678.901/0001-75")}},
                                     QStringLiteral("CODIGO"))
                                 .toString();
    // Links the accountant to the company, which gives the single autXML entry checked below.
    empresaColunas({{QStringLiteral("FK_CONTADOR"), contador.toInt()}});
    // Loads the fixture's customer, whose CPF, city code and CEP are expected in Dest.
    cliente.GetByID(VendasFiscaisTeste::cliente());
    // A cancelled item stays out of the document.
    const int v = venda({{simples, "2", "10.50"}, {simples, "1", "3.99", "0.50"},
                         {simples, "1", "99", "0", {{QStringLiteral("STATUS"), QStringLiteral("C")}}}},
                        {{QStringLiteral("VALORDINHEIRO"), moeda("24.49")}});
    // The number given to the build is also written into the sale's NUMERO_NOTAFISCAL, as checked
    // below.
    NotaFiscal* nota = gerar(501);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TNFe& nfe = nota->NFe();
    EXPECT_EQ(nfe.Det.Count(), 2);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), 501);
    EXPECT_EQ(nfe.Ide.natOp, QStringLiteral("VENDA CONSUMIDOR"));
    EXPECT_EQ(nfe.Ide.modelo, 65);
    EXPECT_EQ(nfe.Ide.serie, 1);
    EXPECT_EQ(nfe.Ide.nNF, 501);
    EXPECT_NE(nfe.Ide.cNF, 511);
    EXPECT_EQ(nfe.Ide.tpImp, TFisTipoImpressao::tiNFCe);
    EXPECT_EQ(nfe.Ide.indFinal, TnfConsumidorFinal::cfConsumidorFinal);
    EXPECT_EQ(nfe.Ide.indPres, TnfPresencaComprador::pcPresencial);
    EXPECT_EQ(nfe.Ide.tpEmis, TFisTipoEmissao::teNormal);
    EXPECT_EQ(nfe.Ide.verProc, QStringLiteral("Zavo 6.0.1.0"));
    EXPECT_EQ(nfe.Transp.modFrete, TnfModalidadeFrete::mfSemFrete);
    EXPECT_EQ(nfe.Dest.CNPJCPF, QStringLiteral("12345678909"));
    EXPECT_EQ(nfe.Dest.EnderDest.cMun, 3550308);
    EXPECT_EQ(nfe.Dest.EnderDest.CEP, 1001000);
    EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inNaoContribuinte);
    ASSERT_EQ(nfe.autXML.Count(), 1);
    EXPECT_EQ(nfe.autXML[0].CNPJCPF, QStringLiteral("45678901000175"));
    // Federal 13 % and state 18 % of 21,00 and 3,99.
    EXPECT_TRUE(danfe->Opcoes.ImprimirTributos);
    // The federal figure is 13 % of 21.00 = 2.73 plus 13 % of 3.99 = 0.5187, giving 3.2487 and
    // displayed as 3.25. The cancelled item's 12.87 is not included.
    EXPECT_EQ(danfe->Opcoes.vTribFed, dinheiro("3.25"));
    // The state figure is 18 % of 21.00 = 3.78 plus 18 % of 3.99 = 0.7182, giving 4.4982 and
    // displayed as 4.50. The sum 3.25 + 4.50 = 7.75 becomes vTotTrib.
    EXPECT_EQ(danfe->Opcoes.vTribEst, dinheiro("4.50"));
    EXPECT_EQ(danfe->Opcoes.vTribMun, Currency());
    EXPECT_EQ(danfe->Opcoes.FonteTributos, QStringLiteral("IBPT"));
    EXPECT_EQ(nfe.Total.ICMSTot.vTotTrib, dinheiro("7.75"));
    conferirTotais(nfe);
    conferir(*nota, QStringLiteral("nfce-identificacao"));
    EXPECT_FALSE(nfe.infNFeSupl.qrCode.isEmpty());

    // Off-line contingency: the emission form follows; each QR version of the terminal.
    cliente.Limpar();
    // Versions 0 to 3 are set in the terminal's NFCE_QRCODE one at a time. Each version gets a new
    // sale and a new number, 510 + versao, built with contingency on.
    for (int versao = 0; versao <= 3; ++versao) {
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_QRCODE = :Q WHERE NOME = 'CAIXA-01'"), {{"Q", versao}});
        empresaColunas({});
        venda({{simples}}, {{QStringLiteral("VALORDINHEIRO"), moeda("10")}});
        nota = gerar(510 + versao, true);
        ASSERT_NE(nota, nullptr) << falha.toStdString();
        EXPECT_EQ(nota->NFe().Ide.tpEmis, TFisTipoEmissao::teOffLine);
        EXPECT_EQ(nota->NFe().Ide.xJust, QStringLiteral("ERRO ACESSO WEBSERVICE"));
        EXPECT_FALSE(nota->NFe().Ide.dhCont.isNull());
        // A contingency build also switches the component's emission form to off-line, and the QR
        // version is read from the terminal row just updated.
        EXPECT_EQ(pdv->FisNFe1().Configuracoes().Geral().FormaEmissao(), TFisTipoEmissao::teOffLine);
        EXPECT_EQ(static_cast<int>(pdv->FisNFe1().Configuracoes().Geral().VersaoQRCode()), versao);
        EXPECT_TRUE(gerador->Contigencia());
        // Only versions 2 and 3 are checked against stored cases.
        if (versao >= 2)
            conferir(*nota, QStringLiteral("nfce-contingencia-qr%1").arg(versao));
    }
}

// Every way the counter is paid; card groups by NSU; the brand by its code.
TEST_F(GeradorNFCe, Payments)
{
    preparar();
    struct Caso
    {
        const char* nome;
        C venda;
        QList<F> formas;
        const char* troco;
    };
    // Each case lists the sale columns it sets, the payment kinds expected in order, and the
    // expected change.
    const Caso casos[] = {
        {"dinheiro-troco", {{QStringLiteral("VALORDINHEIRO"), moeda("25.49")}, {QStringLiteral("TROCO"), moeda("4.51")}}, {F::fpDinheiro}, "4.51"},
        {"pix", {{QStringLiteral("VLR_PIX"), moeda("25.49")}}, {F::fpPagamentoInstantaneoEstatico}, "0"},
        // The payment screen stores on the sale what the instalments and the cheques pay of it.
        {"crediario", {{QStringLiteral("VALORPRAZO"), moeda("25.49")}}, {F::fpCreditoLoja}, "0"},
        {"cheque", {{QStringLiteral("VALORCHEQUE"), moeda("25.49")}}, {F::fpCheque}, "0"},
        {"dois-cartoes", {}, {F::fpCartaoCredito, F::fpCartaoDebito}, "0"},
        {"um-cartao", {}, {F::fpCartaoCredito}, "0"},
        {"bandeira-99", {}, {F::fpCartaoCredito}, "0"},
    };
    // The number is pre-incremented, so the seven cases use 601 to 607.
    int numero = 600;
    for (const Caso& c : casos) {
        const QString nome = QString::fromLatin1(c.nome);
        // Every case has the same items: 21.00 + (4.99 − 0.50) = 25.49. All the amounts below add
        // up to 25.49.
        const int v = venda({{simples, "2", "10.50"}, {simples, "1", "4.99", "0.50"}}, c.venda);
        if (nome == QLatin1String("crediario"))
            parcela(v, "CREDITOLOJA", "25.49");
        if (nome == QLatin1String("cheque"))
            parcela(v, "CHEQUE", "25.49");
        if (nome == QLatin1String("dois-cartoes")) {
            // Two receipts with different NSUs, credit 15.49 and debit 10, become two payment
            // groups. Brand codes 1 and 6 are expected as Visa and Elo.
            cartao(v, "CARTAO CREDITO", "NSU1", 1, "15.49");
            cartao(v, "CARTAO DEBITO", "NSU2", 6, "10");
        }
        if (nome == QLatin1String("um-cartao")) {
            // Two receipts with the same NSU (15.49 + 10) are expected as one credit payment of
            // 25.49.
            cartao(v, "CARTAO CREDITO", "NSU3", 1, "15.49");
            cartao(v, "CARTAO CREDITO", "NSU3", 1, "10");
        }
        // A brand code of 99 is expected as the "other" brand.
        if (nome == QLatin1String("bandeira-99"))
            cartao(v, "CARTAO CREDITO", "NSU4", 99, "25.49");
        NotaFiscal* nota = gerar(++numero);
        ASSERT_NE(nota, nullptr) << c.nome << falha.toStdString();
        const TNFe& nfe = nota->NFe();
        ASSERT_EQ(nfe.pag.Count(), c.formas.size()) << c.nome;
        for (int i = 0; i < c.formas.size(); ++i)
            EXPECT_EQ(nfe.pag[i].tPag, c.formas[i]) << c.nome;
        EXPECT_EQ(nfe.pag.vTroco, dinheiro(c.troco)) << c.nome;
        if (nome == QLatin1String("dinheiro-troco")) {
            // vPag is cash plus change, 25.49 + 4.51 = 30. conferirTotais then checks 30 − 4.51 =
            // vNF.
            EXPECT_EQ(nfe.pag[0].vPag, Currency(30));
        }
        if (nome == QLatin1String("dois-cartoes")) {
            EXPECT_EQ(nfe.pag[0].tBand, TnfBandeiraCartao::bcVisa);
            EXPECT_EQ(nfe.pag[0].cAut, QStringLiteral("NSU1"));
            EXPECT_EQ(nfe.pag[1].tBand, TnfBandeiraCartao::bcElo);
            EXPECT_EQ(nfe.pag[1].tpIntegra, TtpIntegra::tiPagNaoIntegrado);
        }
        if (nome == QLatin1String("um-cartao")) {
            EXPECT_EQ(nfe.pag[0].vPag, dinheiro("25.49"));
        }
        if (nome == QLatin1String("bandeira-99")) {
            EXPECT_EQ(nfe.pag[0].tBand, TnfBandeiraCartao::bcOutros);
        }
        conferirTotais(nfe);
        conferir(*nota, QStringLiteral("nfce-pagamento-") + nome);
    }
}

// GTIN, the Simples Nacional's own ICMS on CSOSN 900 alone, the withheld substitution from the last purchase in the
// normal regime, fuel, the scale indicator and a CST a consumer may not receive.
TEST_F(GeradorNFCe, ItemsByRegimeAndProduct)
{
    preparar(1);
    // No barcode and INDESCALA 'SIM': the item is expected with SEM GTIN in both GTIN fields and
    // as scale-relevant.
    const int semGtin = produto({{QStringLiteral("ID_CSOSN_ICMS"), 102}, {QStringLiteral("ID_CST_PIS"), 49},
                                 {QStringLiteral("ID_CST_COFINS"), 49}, {QStringLiteral("INDESCALA"), QStringLiteral("SIM")}});
    // This barcode is expected to come out as SEM GTIN, unlike the default product's. The
    // product's CSOSN 900 carries its own ICMS.
    const int gtinInvalido = produto({{QStringLiteral("ID_CSOSN_ICMS"), 900}, {QStringLiteral("ID_CST_PIS"), 49},
                                      {QStringLiteral("ID_CST_COFINS"), 49}, {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315508")}});
    // Three items at 10 each, 30 in cash. Only the CSOSN 900 item gets base 10, rate 18 and ICMS
    // 1.80, so the document totals are exactly those figures.
    venda({{semGtin}, {gtinInvalido, "1", "10", "0", {{QStringLiteral("ICMS"), moeda("18")}, {QStringLiteral("VLR_ICMS"), moeda("1.80")}, {QStringLiteral("BASE_ICMS"), moeda("10")}}}, {simples}},
          {{QStringLiteral("VALORDINHEIRO"), moeda("30")}});
    NotaFiscal* nota = gerar(701);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TNFe& nfe = nota->NFe();
    EXPECT_EQ(nfe.Det[0].Prod.cEAN, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(nfe.Det[0].Prod.cEANTrib, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(nfe.Det[0].Prod.indEscala, TnfIndEscala::ieRelevante);
    EXPECT_EQ(nfe.Det[1].Prod.cEAN, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(nfe.Det[2].Prod.cEAN, QStringLiteral("7891000315507"));
    // CSOSN 900 declares the base, rate and ICMS the counter computed on the item; the others none.
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn900);
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.vBC, Currency(10));
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.pICMS, Currency(18));
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.vICMS, dinheiro("1.80"));
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.vBC, Currency());
    EXPECT_EQ(nfe.Total.ICMSTot.vBC, Currency(10));
    EXPECT_EQ(nfe.Total.ICMSTot.vICMS, dinheiro("1.80"));
    conferirTotais(nfe);
    conferir(*nota, QStringLiteral("nfce-simples"));

    // Normal regime: CST 60 takes the withheld values of the product's last posted purchase, per
    // unit sold.
    empresaColunas({{QStringLiteral("REGIME_TRIB"), 3}});
    // CODIGO_FABRICANTE 'FAB-60' matches the PRODUTO of the purchase item below.
    const int retido = produto({{QStringLiteral("ID_CST_ICMS"), 60}, {QStringLiteral("ID_CST_PIS"), 49},
                                {QStringLiteral("ID_CST_COFINS"), 49}, {QStringLiteral("CODIGO_FABRICANTE"), QStringLiteral("FAB-60")}, {QStringLiteral("ID_CEST"), QStringLiteral("0300700")}});
    // Posted once its linked item is in, as the program writes it.
    executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, ATUALIZADO) VALUES (1, 1, 'NAO')"));
    // The purchase brings 10 units with 120 retained base, 21.6 retained ICMS and 12 for the
    // substitute. That is 12, 2.16 and 1.20 per unit.
    executar(QStringLiteral("INSERT INTO COMPRAS_ITENS (CODIGO, IDPRODUTO, ASSOCIAR_AUTO, DATAENTRADA, PRODUTO, QUANTIDADE, "
                            "VBCSTRET, VICMSSTRET, VICMSSUBSTITUTO) VALUES (1, :P, 'SIM', '2025-07-01', 'FAB-60', 10, 120, "
                            "21.6, 12)"),
             {{"P", retido}});
    executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'SIM' WHERE CODIGO = 1"));
    const int p10 = produto({{QStringLiteral("ID_CST_ICMS"), 10}, {QStringLiteral("ID_CST_PIS"), 49}, {QStringLiteral("ID_CST_COFINS"), 49}});
    // Two units sold give 24, 4.32 and 2.40. pST is 18, taken from the item's ICMS column.
    venda({{retido, "2", "10", "0", {{QStringLiteral("ICMS"), moeda("18")}}}}, {{QStringLiteral("VALORDINHEIRO"), moeda("20")}});
    nota = gerar(702);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TICMS& icms = nota->NFe().Det[0].Imposto.ICMS;
    EXPECT_EQ(nota->NFe().Emit.CRT, TnfCRT::crtRegimeNormal);
    EXPECT_EQ(icms.CST, TCSTIcms::cst60);
    EXPECT_EQ(icms.pST, Currency(18));
    EXPECT_EQ(icms.vBCSTRet, Currency(24));
    EXPECT_EQ(icms.vICMSSTRet, dinheiro("4.32"));
    EXPECT_EQ(icms.vICMSSubstituto, dinheiro("2.40"));
    conferir(*nota, QStringLiteral("nfce-st-retido"));

    // CST 10 to the consumer: the product's CST with its group (valid), which the NFC-e's rule
    // 766 refuses (the counter refuses the product before it is rung up).
    venda({{p10}}, {{QStringLiteral("VALORDINHEIRO"), moeda("10")}});
    // The generator is expected to build the CST 10 item with its group, and schema validation is
    // expected to report no errors.
    nota = gerar(703);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    EXPECT_EQ(nota->NFe().Det[0].Imposto.ICMS.CST, TCSTIcms::cst10);
    EXPECT_EQ(errosEsquema(*nota), QStringList());

    // Fuel: the sale's CFOP 5656 gives the fuel group.
    const int combustivel = produto({{QStringLiteral("ID_CST_ICMS"), 60}, {QStringLiteral("ID_CST_PIS"), 49},
                                     {QStringLiteral("ID_CST_COFINS"), 49}, {QStringLiteral("ID_ANP"), QStringLiteral("320102001")}, {QStringLiteral("ID_CEST"), QStringLiteral("0300700")}});
    // Ten litres at 6.10 make 61, paid in cash. The ANP code is expected as cProdANP, and UFcons
    // is expected to be SP.
    venda({{combustivel, "10", "6.10", "0", {{QStringLiteral("CFOP"), 5656}, {QStringLiteral("NCM"), QStringLiteral("27101259")}, {QStringLiteral("UND"), QStringLiteral("L")}}}},
          {{QStringLiteral("CFOP"), 5656}, {QStringLiteral("VALORDINHEIRO"), moeda("61")}});
    nota = gerar(704);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    EXPECT_EQ(nota->NFe().Det[0].Prod.comb.cProdANP, 320102001);
    EXPECT_EQ(nota->NFe().Det[0].Prod.comb.UFcons, QStringLiteral("SP"));
    conferir(*nota, QStringLiteral("nfce-combustivel"));
}

// With the reform on: the groups and their sums, vNFTot with the selective tax, and the warning
// of an item without its code, which stops the build with nothing generated.
TEST_F(GeradorNFCe, ReformGroups)
{
    preparar(3, true);
    const int p = produto({{QStringLiteral("ID_CST_ICMS"), 0}, {QStringLiteral("ID_CST_PIS"), 49}, {QStringLiteral("ID_CST_COFINS"), 49}});
    // Base 20 (2 × 10): IBS UF 0.1 % = 0.02, CBS 0.9 % = 0.18 and IS 2 % = 0.40. vNF stays 20, and
    // vNFTot adds the selective tax to give 20.40.
    const C reforma = {{QStringLiteral("ALIQ_IBS_UF"), moeda("0.1")},
                       {QStringLiteral("ALIQ_CBS"), moeda("0.9")},
                       {QStringLiteral("ALIQ_IS"), moeda("2")},
                       {QStringLiteral("VLR_BASE_IBS_CBS"), moeda("20")},
                       {QStringLiteral("VLR_IBS_UF"), moeda("0.02")},
                       {QStringLiteral("VLR_CBS"), moeda("0.18")},
                       {QStringLiteral("VLR_BASE_IS"), moeda("20")},
                       {QStringLiteral("VLR_IS"), moeda("0.40")},
                       {QStringLiteral("CST_IBS_CBS"), QStringLiteral("000")},
                       {QStringLiteral("CCLASS_TRIB"), QStringLiteral("000001")},
                       {QStringLiteral("CST_IS"), QStringLiteral("000")},
                       {QStringLiteral("CCLASS_TRIB_IS"), QStringLiteral("000001")}};
    venda({{p, "2", "10", "0", reforma}}, {{QStringLiteral("VALORDINHEIRO"), moeda("20")}});
    NotaFiscal* nota = gerar(801);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TNFe& nfe = nota->NFe();
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.gCBS.vCBS, 0.18);
    EXPECT_DOUBLE_EQ(nfe.Total.ISTot.vIS, 0.40);
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, Currency(20));
    EXPECT_DOUBLE_EQ(nfe.Total.vNFTot, 20.40);
    conferirTotais(nfe);
    conferir(*nota, QStringLiteral("nfce-reforma"));

    // Entry 8 of the list is CST_IBS_CBS. Reordering the list would blank a different column.
    C semCodigo = reforma;
    semCodigo[8].second = QString();
    venda({{p, "1", "10", "0", semCodigo}}, {{QStringLiteral("VALORDINHEIRO"), moeda("10")}});
    // The screen's messages are cleared so that the one warning counted belongs to this build.
    tela.clear();
    EXPECT_EQ(gerar(802), nullptr);
    EXPECT_TRUE(abortada);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(tela.messages().first().text.contains(
        QStringLiteral("Item 1 - Produto: ITEM 1\r\n\r\nCST IBS/CBS não configurado!\r\nConfigure o CST IBS/CBS no cadastro do "
                       "produto antes de emitir a NFe.")));
    // The abort leaves no XML in the collection's first document.
    EXPECT_TRUE(pdv->FisNFe1().NotasFiscais()[0].XMLOriginal().isEmpty());
}

// The retained ST an NFC-e repeats (CST 60 in the normal regime, CSOSN 500 above the Simples'
// sublimit) is the sold product's own, per unit of the product: a box of 12 and a unit bought from
// two suppliers under one supplier's code, a later purchase of another company, one not posted
// and one cancelled by its supplier. A product never bought carries no figure of another.
class CompraComoChegouNFCe : public GeradorNFCe, public testing::WithParamInterface<CasoRetido>
{
};

TEST_P(CompraComoChegouNFCe, RetidoDoProprioProdutoPorUnidade)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const CasoRetido& c = GetParam();
    // c.regime drives montar, and the c.cst and c.csosn codes go into all five products below.
    preparar(c.regime);
    const C tributos = {{QStringLiteral("ID_CST_ICMS"), c.cst}, {QStringLiteral("ID_CSOSN_ICMS"), c.csosn},
                        {QStringLiteral("ID_CST_PIS"), 49}, {QStringLiteral("ID_CST_COFINS"), 49},
                        {QStringLiteral("CODIGO_FABRICANTE"), QStringLiteral("FAB-60")}};
    // All five products share the same taxes and the manufacturer code FAB-60. comprasComRetido
    // gets four of them. nunca is left out and is never bought.
    const int caixa = produto(tributos);
    const int unidade = produto(tributos);
    const int nunca = produto(tributos);
    const int substituto = produto(tributos);
    const int semSt = produto(tributos);
    comprasComRetido(caixa, unidade, substituto, semSt);
    // qual picks the sold product: 0 box, 1 unit, 2 never bought, 3 substitute, 4 without ST.
    const int vendido = QList<int>{caixa, unidade, nunca, substituto, semSt}.at(c.qual);
    const Currency q = dinheiro(c.quantidade);
    // The cash is quantity × 10, rounded to 2 places, so payment equals vNF whatever the quantity.
    venda({{vendido, c.quantidade, "10", "0", {{QStringLiteral("ICMS"), moeda("18")}}}},
          {{QStringLiteral("VALORDINHEIRO"), QVariant::fromValue(Currency::multiplicarDividirABNT(q, Currency(10), Currency(1), 2))}});
    NotaFiscal* nota = gerar(801);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TICMS& icms = nota->NFe().Det[0].Imposto.ICMS;
    EXPECT_EQ(icms.vBCSTRet, dinheiro(c.vBCSTRet));
    EXPECT_EQ(icms.vICMSSTRet, dinheiro(c.vICMSSTRet));
    EXPECT_EQ(icms.vICMSSubstituto, dinheiro(c.vICMSSubstituto));
    EXPECT_EQ(errosEsquema(*nota), QStringList());
    // The item the service names when no purchase of the product gave the figures (by the sale's
    // description: the test environment writes its own in the document's first item).
    EXPECT_EQ(gerador->ItensSemRetido(),
              c.qual == 2 || c.qual == 4 ? QStringList{GeracaoDFe::ItemSemRetido(1, QStringLiteral("ITEM 1"))}
                                         : QStringList());
}

// The expected figures scale with the quantity sold. Five boxes give 50, 9 and 2.5; twelve give
// 120, 21.6 and 6; both are 10, 1.8 and 0.5 per unit. Each case's name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Casos, CompraComoChegouNFCe,
    testing::Values(CasoRetido{"CaixaCst60", 3, 60, 0, 0, "5", "50", "9", "2.5"},
                    CasoRetido{"CaixaInteiraCst60", 3, 60, 0, 0, "12", "120", "21.6", "6"},
                    CasoRetido{"UnidadeCst60", 3, 60, 0, 1, "2", "24", "4.32", "2.4"},
                    CasoRetido{"CaixaCsosn500", 2, 60, 500, 0, "3", "30", "5.4", "1.5"},
                    CasoRetido{"CaixaCsosn500Simples", 1, 0, 500, 0, "3", "30", "5.4", "1.5"},
                    CasoRetido{"NuncaCompradoCst60", 3, 60, 0, 2, "1", "0", "0", "0"},
                    CasoRetido{"SubstitutoCst60", 3, 60, 0, 3, "2", "40", "7.2", "0"},
                    CasoRetido{"SubstitutoCsosn500", 1, 0, 500, 3, "3", "60", "10.8", "0"},
                    CasoRetido{"SemStNaCompraCst60", 3, 60, 0, 4, "1", "0", "0", "0"}),
    [](const testing::TestParamInfo<CasoRetido>& i) { return std::string(i.param.nome); });

} // namespace
