// The items of the document: the product group with its write-backs and checks, the product
// sub-groups by layout version, and the head of imposto that chooses the item's tax groups.

#include <functional>

#include <gtest/gtest.h>

#include "nfe/model/util/ValidadorDocumentos.h"
#include "tests/nfe/model/xml/GruposTeste.h"
#include "tests/nfe/model/xml/NFeExemplo.h"
#include "tests/support/QtPrinters.h"

namespace {

struct TCasoGTIN
{
    // Also the instance name.
    const char* nome;
    double versao;
    // The test fixes the time at 23:59, so the last minute of the day still counts as that date.
    QDate emissao;
    const char* escrito; // cEAN and cEANTrib as written
    const char* modelo;  // what the model holds afterwards
};

class GTINDoItem : public ::testing::TestWithParam<TCasoGTIN>
{
};

TEST_P(GTINDoItem, SemGtinSoDepoisDeUmDeDezembroDe2018)
{
    const TCasoGTIN& caso = GetParam();
    TDocumentoGrupos d(55, caso.versao);
    // 23:59 on 1 December 2018 still gives empty codes, so the boundary is by date, and 2 December
    // is the first date that writes SEM GTIN.
    d.nfe.Ide.dEmi = TDateTime::fromDateTime(caso.emissao, QTime(23, 59));
    TProd& prod = d.NovoItem().Prod;
    // A blank cEAN and an empty cEANTrib. Both elements are always written, empty or as SEM GTIN,
    // with no alert either way.
    prod.cEAN = QStringLiteral("  ");
    prod.cEANTrib.clear();
    d.Gerar();
    EXPECT_TRUE(d.Tem(QStringLiteral("det/prod/cEAN")));
    EXPECT_EQ(d.Valor(QStringLiteral("det/prod/cEAN")), QString::fromLatin1(caso.escrito));
    EXPECT_EQ(d.Valor(QStringLiteral("det/prod/cEANTrib")), QString::fromLatin1(caso.escrito));
    // Only cEANTrib is checked in the model: when SEM GTIN is written, it is also stored back
    // there.
    EXPECT_EQ(prod.cEANTrib, QString::fromLatin1(caso.modelo));
    EXPECT_EQ(d.Alertas(), QStringList());
}

// Layout 3.10 writes empty codes even for a 2019 date.
INSTANTIATE_TEST_SUITE_P(Datas, GTINDoItem,
                         ::testing::Values(TCasoGTIN{"um_de_dezembro", 4.0, QDate(2018, 12, 1), "", ""},
                                           TCasoGTIN{"dois_de_dezembro", 4.0, QDate(2018, 12, 2), "SEM GTIN",
                                                     "SEM GTIN"},
                                           TCasoGTIN{"leiaute_310", 3.1, QDate(2019, 5, 2), "", ""}),
                         [](const ::testing::TestParamInfo<TCasoGTIN>& p) { return std::string(p.param.nome); });

TEST(ProdutoDoItem, GtinInvalidoDaOMotivoDoValidador)
{
    TDocumentoGrupos d;
    d.writer.Opcoes().FormatoAlerta = QStringLiteral("%ID%/%TAG%(%DESCRICAO%) - %MSG%");
    TProd& prod = d.NovoItem().Prod;
    // cEAN has a wrong check digit and cEANTrib has only 11 digits. Both are written as given, and
    // each alert's message is ValidarGTIN's reason for that value.
    prod.cEAN = QStringLiteral("7891000315508");
    prod.cEANTrib = QStringLiteral("78910003155");
    d.Gerar();
    EXPECT_EQ(d.Valor(QStringLiteral("det/prod/cEAN")), QStringLiteral("7891000315508"));
    EXPECT_EQ(d.Alertas(),
              (QStringList{QStringLiteral("I03/cEAN(Código de Barra do Item) - ") + ValidarGTIN(prod.cEAN),
                           QStringLiteral("I12/cEANTrib(Código de Barra do Item Tributação) - ")
                               + ValidarGTIN(prod.cEANTrib)}));
    // Pins the validator's text for the first value, so the alert comparison above cannot pass
    // with two empty reasons.
    EXPECT_EQ(ValidarGTIN(prod.cEAN), QStringLiteral("GTIN com dígito verificador inválido"));
}

TEST(ProdutoDoItem, DescricaoDeHomologacaoSoNoPrimeiroItemDaNFCe)
{
    TDocumentoGrupos nfce(65);
    // In homologation the NFC-e's first item has its xProd replaced by the fixed homologation
    // text, which is also written back to the model. The second item keeps its default
    // description.
    nfce.nfe.Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
    nfce.NovoItem();
    nfce.NovoItem();
    nfce.Gerar();
    EXPECT_EQ(nfce.Valor(QStringLiteral("det[0]/prod/xProd")),
              QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_EQ(nfce.nfe.Det[0].Prod.xProd, nfce.Valor(QStringLiteral("det[0]/prod/xProd")));
    EXPECT_EQ(nfce.Valor(QStringLiteral("det[1]/prod/xProd")), QStringLiteral("PRODUTO 2"));

    // A model 55 document in homologation keeps the item's own description.
    TDocumentoGrupos nfe(55);
    nfe.nfe.Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
    nfe.NovoItem();
    nfe.Gerar();
    EXPECT_EQ(nfe.Valor(QStringLiteral("det/prod/xProd")), QStringLiteral("PRODUTO 1"));
}

TEST(ProdutoDoItem, ValorUnitarioComDezCasasDesdeOLeiaute200)
{
    // vUnCom 1.5 is written with ten decimals under 4.00 and four under 1.10.
    for (const auto& [versao, esperado] : {std::pair{4.0, "1.5000000000"}, std::pair{1.1, "1.5000"}}) {
        TDocumentoGrupos d(55, versao);
        d.NovoItem().Prod.vUnCom = 1.5;
        d.Gerar();
        EXPECT_EQ(d.Valor(QStringLiteral("det/prod/vUnCom")), QString::fromLatin1(esperado)) << versao;
    }
}

TEST(ProdutoDoItem, CESTComPontosEVazio)
{
    TDocumentoGrupos d;
    TProd& comCest = d.NovoItem().Prod;
    // The dots are stripped, giving 0100300, and ieNaoRelevante is written as N.
    comCest.CEST = QStringLiteral("01.003.00");
    comCest.indEscala = TnfIndEscala::ieNaoRelevante;
    comCest.CNPJFab = QStringLiteral("11222333000181");
    TProd& semCest = d.NovoItem().Prod;
    // Without CEST, indEscala and CNPJFab are dropped even though both are set.
    semCest.indEscala = TnfIndEscala::ieRelevante;
    semCest.CNPJFab = QStringLiteral("11222333000181");
    d.Gerar();
    EXPECT_EQ(d.Valor(QStringLiteral("det[0]/prod/CEST")), QStringLiteral("0100300"));
    EXPECT_EQ(d.Valor(QStringLiteral("det[0]/prod/indEscala")), QStringLiteral("N"));
    EXPECT_TRUE(d.Tem(QStringLiteral("det[0]/prod/CNPJFab")));
    const QStringList filhos = d.Filhos(QStringLiteral("det[1]/prod"));
    EXPECT_FALSE(filhos.contains(u"CEST") || filhos.contains(u"indEscala") || filhos.contains(u"CNPJFab"));
}

TEST(ProdutoDoItem, ParcelasDoGLP)
{
    TDocumentoGrupos d;
    TComb& comb = d.NovoItem().Prod.comb;
    comb.cProdANP = 210203001;
    comb.descANP = QStringLiteral("GLP");
    // pGLP 100 is written with two decimals and pGNn with four. pGNi, never set, is written as
    // 0.0000, and UFcons goes out under the tag UFCons.
    comb.pGLP = Currency(100);
    comb.pGNn = *Currency::fromXml(u"60.5");
    comb.UFcons = QStringLiteral("SP");
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("det/prod/comb")),
              (QStringList{QStringLiteral("cProdANP"), QStringLiteral("descANP"), QStringLiteral("pGLP"),
                           QStringLiteral("pGNn"), QStringLiteral("pGNi"), QStringLiteral("UFCons")}));
    EXPECT_EQ(d.Valor(QStringLiteral("det/prod/comb/pGLP")), QStringLiteral("100.00"));
    EXPECT_EQ(d.Valor(QStringLiteral("det/prod/comb/pGNn")), QStringLiteral("60.5000"));
    EXPECT_EQ(d.Valor(QStringLiteral("det/prod/comb/pGNi")), QStringLiteral("0.0000"));
}

// The writer's pMixGN is the layout 3.10 field; no layout has a qMixGN written.
TEST(ProdutoDoItem, PMixGNSoNoLeiaute310)
{
    for (const double versao : {3.1, 4.0}) {
        TDocumentoGrupos d(55, versao);
        TComb& comb = d.NovoItem().Prod.comb;
        comb.cProdANP = 220101004;
        comb.descANP = QStringLiteral("GAS NATURAL VEICULAR");
        comb.pMixGN = *Currency::fromXml(u"12.3456");
        comb.UFcons = QStringLiteral("SP");
        d.Gerar();
        // Under 3.10 pMixGN is written as 12.3456. Under 4.00 it is left out, and qMixGN never
        // appears in either.
        EXPECT_EQ(d.Valor(QStringLiteral("det/prod/comb/pMixGN")), versao < 4 ? QStringLiteral("12.3456") : QString())
            << versao;
        EXPECT_FALSE(d.Xml().contains(u"qMixGN")) << versao;
    }
}

TEST(ProdutoDoItem, VeiculoSemCorEscreveCorVaziaComAlerta)
{
    TDocumentoGrupos d;
    TveicProd& v = d.NovoItem().Prod.veicProd;
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.xCor = QStringLiteral("PRATA");
    // Without cCor an empty cCor is still written with a J04 alert, and veicProd keeps all 24
    // children.
    d.Gerar();
    EXPECT_TRUE(d.Tem(QStringLiteral("det/prod/veicProd/cCor")));
    EXPECT_EQ(d.Valor(QStringLiteral("det/prod/veicProd/cCor")), QString());
    EXPECT_TRUE(d.Alertas().contains(Alerta("J04", "cCor", "Nenhum valor informado")));
    EXPECT_EQ(d.Filhos(QStringLiteral("det/prod/veicProd")).size(), 24);
}

TEST(ProdutoDoItem, ChecagensDosSubgrupos)
{
    TDocumentoGrupos d;
    TProd& prod = d.NovoItem().Prod;
    prod.NVE.New().NVE = QStringLiteral("A00001");
    prod.nRECOPI = QStringLiteral("20260115000000000135");
    TDICollectionItem& di = prod.DI.New();
    di.UFDesemb = QStringLiteral("XX");
    di.adi.New().nDraw = QStringLiteral("123");
    // Each value is one the checks reject, and each draws its own alert. contains is used because
    // the item may draw other alerts as well.
    d.Gerar();
    const QStringList alertas = d.Alertas();
    EXPECT_TRUE(alertas.contains(Alerta("I05a", "NVE", "Conteúdo inválido")));
    EXPECT_TRUE(alertas.contains(Alerta("L109", "nRECOPI", "Conteúdo inválido")));
    EXPECT_TRUE(alertas.contains(Alerta("I22", "UFDesemb", "Conteúdo inválido")));
    EXPECT_TRUE(alertas.contains(Alerta("I29a", "nDraw", "Conteúdo inválido")));
}

// The head of imposto: which tax groups an item gets.
struct TCasoImposto
{
    const char* nome;
    int modelo;
    double versao;
    // Gets the whole TNFe, so a case can change ide fields such as finNFe before the item is
    // written.
    std::function<void(TNFe&, TDetCollectionItem&)> preencher;
    QStringList filhos;
};

QStringList Nomes(const char* texto)
{
    return QString::fromLatin1(texto).split(u' ', Qt::SkipEmptyParts);
}

// An item with a value in every tax group, so that each group the head chooses is written.
void TodosOsImpostos(TNFe&, TDetCollectionItem& item)
{
    // Every tax group gets a value that gets it written, so each expected list shows only what the
    // head of imposto selects.
    TImposto& i = item.Imposto;
    i.vTotTrib = Currency(1);
    i.ICMS.CST = TCSTIcms::cst00;
    i.IPI.cEnq = QStringLiteral("999");
    i.IPI.CST = TnfCstIpi::ipi50;
    i.II.vII = Currency(1);
    i.PIS.CST = TCSTPis::pis01;
    i.PISST.vBc = Currency(1);
    i.COFINS.CST = TCSTCofins::cof01;
    i.COFINSST.vBC = Currency(1);
    i.ICMSUFDest.pICMSInterPart = Currency(100);
    i.ISel.CSTIS = TCSTIS::cstis000;
    i.ISel.cClassTribIS = QStringLiteral("000001");
    i.IBSCBS.CST = TCSTIBSCBS::cst410;
    i.IBSCBS.cClassTrib = QStringLiteral("410001");
}

void Servico(TNFe& n, TDetCollectionItem& item)
{
    TodosOsImpostos(n, item);
    // cSitTrib and vBC make ISSQN the item's path.
    item.Imposto.ISSQN.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribNORMAL;
    item.Imposto.ISSQN.vBC = Currency(10);
}

void ListaDeServico(TNFe& n, TDetCollectionItem& item)
{
    TodosOsImpostos(n, item);
    // Only cListServ is set, so the layout version decides whether the item takes the service
    // path.
    item.Imposto.ISSQN.cListServ = QStringLiteral("14.01");
}

// The goods path: ICMS and II present, no ISSQN.
const char* const TodosICMS = "vTotTrib ICMS IPI II PIS PISST COFINS COFINSST ICMSUFDest IS IBSCBS";

class CabecaDoImposto : public ::testing::TestWithParam<TCasoImposto>
{
};

TEST_P(CabecaDoImposto, GruposDoItem)
{
    const TCasoImposto& caso = GetParam();
    TDocumentoGrupos d(caso.modelo, caso.versao);
    TDetCollectionItem& item = d.NovoItem();
    caso.preencher(d.nfe, item);
    d.Gerar();
    // Compares the full, ordered list of imposto's children.
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto")), caso.filhos);
}

// NFC-e drops IPI, PIS and COFINS but keeps their ST groups. A service under 4.00 or 3.10 replaces
// ICMS and II with ISSQN placed after IPI, and under 2.00 IPI goes too. Under 3.00, cListServ
// alone keeps the goods path.
INSTANTIATE_TEST_SUITE_P(
    Ramos, CabecaDoImposto,
    ::testing::Values(
        TCasoImposto{"mercadoria", 55, 4.0, TodosOsImpostos, Nomes(TodosICMS)},
        TCasoImposto{"nfce_sem_IPI", 65, 4.0, TodosOsImpostos,
                     Nomes("vTotTrib ICMS II PISST COFINSST ICMSUFDest IS IBSCBS")},
        TCasoImposto{"servico_em_400", 55, 4.0, Servico,
                     Nomes("vTotTrib IPI ISSQN PIS PISST COFINS COFINSST ICMSUFDest IS IBSCBS")},
        TCasoImposto{"servico_em_200_sem_IPI", 55, 2.0, Servico,
                     Nomes("vTotTrib ISSQN PIS PISST COFINS COFINSST ICMSUFDest IS IBSCBS")},
        TCasoImposto{"lista_de_servico_em_310", 55, 3.1, ListaDeServico,
                     Nomes("vTotTrib IPI ISSQN PIS PISST COFINS COFINSST ICMSUFDest IS IBSCBS")},
        TCasoImposto{"lista_de_servico_em_300_e_mercadoria", 55, 3.0, ListaDeServico, Nomes(TodosICMS)},
        TCasoImposto{"nota_de_debito", 55, 4.0,
                     [](TNFe& n, TDetCollectionItem& i) {
                         // A debit note of kind tdMultaJuros keeps only vTotTrib and IBSCBS.
                         TodosOsImpostos(n, i);
                         n.Ide.finNFe = TnfFinalidadeNFe::fnDebito;
                         n.Ide.tpNFDebito = TtpNFDebito::tdMultaJuros;
                     },
                     Nomes("vTotTrib IBSCBS")},
        // The note's kind is read from tpNFCredito, also for a debit note.
        TCasoImposto{"nota_de_debito_com_tpNFCredito_retorno", 55, 4.0,
                     [](TNFe& n, TDetCollectionItem& i) {
                         TodosOsImpostos(n, i);
                         n.Ide.finNFe = TnfFinalidadeNFe::fnDebito;
                         n.Ide.tpNFCredito = TtpNFCredito::tcRetorno;
                     },
                     Nomes(TodosICMS)},
        TCasoImposto{"nota_de_credito_de_retorno", 55, 4.0,
                     [](TNFe& n, TDetCollectionItem& i) {
                         // A credit note of kind tcRetorno keeps every group.
                         TodosOsImpostos(n, i);
                         n.Ide.finNFe = TnfFinalidadeNFe::fnCredito;
                         n.Ide.tpNFCredito = TtpNFCredito::tcRetorno;
                     },
                     Nomes(TodosICMS)},
        TCasoImposto{"nota_de_credito_sem_vTotTrib", 55, 4.0,
                     [](TNFe& n, TDetCollectionItem& i) {
                         TodosOsImpostos(n, i);
                         // With kind tcMultaJuros and vTotTrib cleared to zero, only IBSCBS
                         // remains, so a zero vTotTrib is not written.
                         i.Imposto.vTotTrib = Currency();
                         n.Ide.finNFe = TnfFinalidadeNFe::fnCredito;
                         n.Ide.tpNFCredito = TtpNFCredito::tcMultaJuros;
                     },
                     Nomes("IBSCBS")}),
    [](const ::testing::TestParamInfo<TCasoImposto>& p) { return std::string(p.param.nome); });

TEST(ItemDoDocumento, OrdemDosFilhosDeDet)
{
    TDocumentoGrupos d;
    TDetCollectionItem& item = d.NovoItem();
    // pDevol 0.01 makes impostoDevol appear, with vIPIDevol 0.00 under IPI.
    item.pDevol = *Currency::fromXml(u"0.01");
    item.infAdProd = QStringLiteral("OBSERVACAO");
    item.obsFisco.xCampo = QStringLiteral("Campo");
    item.obsFisco.xTexto = QStringLiteral("Texto");
    item.vItem = Currency(10);
    item.DFeReferenciado.chaveAcesso = QStringLiteral("35260111222333000181550010000000501000000059");
    d.Gerar();
    // The single item gets nItem 1 as an attribute of det.
    EXPECT_EQ(d.Elemento(QStringLiteral("det")).Atributo(QStringLiteral("nItem")), QStringLiteral("1"));
    // The children follow the fixed order prod, imposto, impostoDevol, infAdProd, obsItem, vItem,
    // DFeReferenciado, not the order in which the fields were set.
    EXPECT_EQ(d.Filhos(QStringLiteral("det")),
              Nomes("prod imposto impostoDevol infAdProd obsItem vItem DFeReferenciado"));
    EXPECT_EQ(d.Valor(QStringLiteral("det/impostoDevol/IPI/vIPIDevol")), QStringLiteral("0.00"));
}

} // namespace
