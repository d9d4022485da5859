// Totals, transport, billing, payment and the closing groups of the document, and the
// technical responsible's hash.

#include <gtest/gtest.h>

#include "nfe/model/util/ChaveAcesso.h"
#include "tests/nfe/model/xml/GruposTeste.h"
#include "tests/nfe/model/xml/NFeExemplo.h"
#include "tests/support/QtPrinters.h"

namespace {

// Splits the expected names on spaces and drops empty pieces, so a child list can be written as
// one literal: "vServ  dCompet" gives {"vServ", "dCompet"}.
QStringList Nomes(const char* texto)
{
    return QString::fromLatin1(texto).split(u' ', Qt::SkipEmptyParts);
}

// The fields of ICMSTot depend on the version. 3.10 adds vICMSDeson to the 3.00 list. 4.00 adds
// vFCP, vFCPST, vFCPSTRet and vIPIDevol. With nothing else set, total holds only ICMSTot.
TEST(GrupoTotal, CamposDoICMSTotPorVersao)
{
    const struct
    {
        double versao;
        const char* filhos;
    } casos[] = {
        {4.0, "vBC vICMS vICMSDeson vFCP vBCST vST vFCPST vFCPSTRet vProd vFrete vSeg vDesc vII vIPI vIPIDevol vPIS "
              "vCOFINS vOutro vNF"},
        {3.1, "vBC vICMS vICMSDeson vBCST vST vProd vFrete vSeg vDesc vII vIPI vPIS vCOFINS vOutro vNF"},
        {3.0, "vBC vICMS vBCST vST vProd vFrete vSeg vDesc vII vIPI vPIS vCOFINS vOutro vNF"},
    };
    for (const auto& caso : casos) {
        TDocumentoGrupos d(55, caso.versao);
        d.Gerar();
        EXPECT_EQ(d.Filhos(QStringLiteral("total/ICMSTot")), Nomes(caso.filhos)) << caso.versao;
        EXPECT_EQ(d.Filhos(QStringLiteral("total")), QStringList{QStringLiteral("ICMSTot")}) << caso.versao;
    }

    // The default document writes the 4.00 fields. vICMSUFDest, qBCMono and vTotTrib appear only
    // once they are nonzero, each in its fixed place in the sequence and not at the end.
    TDocumentoGrupos d;
    TICMSTot& t = d.nfe.Total.ICMSTot;
    t.vICMSUFDest = Currency(1);
    // fromXml returns an optional, and the literal is known to parse, so it is dereferenced
    // directly.
    t.qBCMono = *Currency::fromXml(u"2.5");
    t.vTotTrib = Currency(3);
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("total/ICMSTot")),
              Nomes("vBC vICMS vICMSDeson vICMSUFDest vFCP vBCST vST vFCPST vFCPSTRet qBCMono vProd vFrete vSeg vDesc "
                    "vII vIPI vIPIDevol vPIS vCOFINS vOutro vNF vTotTrib"));
    // The quantity is written with two decimals like the amounts around it.
    EXPECT_EQ(d.Valor(QStringLiteral("total/ICMSTot/qBCMono")), QStringLiteral("2.50"));
}

TEST(GrupoTotal, ServicosRetencoesEValorComImpostosPorFora)
{
    // A deduction alone does not open ISSQNtot; the group needs a service value (vServ) or a tax
    // value (vISS).
    TDocumentoGrupos soDeducao;
    soDeducao.nfe.Total.ISSQNtot.vDeducao = Currency(5);
    soDeducao.Gerar();
    EXPECT_FALSE(soDeducao.Tem(QStringLiteral("total/ISSQNtot")));

    // In 3.10, cRegTrib set to RTISSNenhum is left out of the group. dCompet is written empty and
    // raises the W22a alert, because no date was set.
    TDocumentoGrupos d(55, 3.1);
    TTotal& total = d.nfe.Total;
    total.ISSQNtot.vServ = Currency(100);
    total.ISSQNtot.cRegTrib = TRegTribISSQN::RTISSNenhum;
    total.retTrib.vIRRF = Currency(1);
    // vNFTot is a double and is written with two decimals: 110.5 becomes "110.50".
    total.vNFTot = 110.5;
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("total")), Nomes("ICMSTot ISSQNtot retTrib vNFTot"));
    EXPECT_EQ(d.Filhos(QStringLiteral("total/ISSQNtot")), Nomes("vServ dCompet"));
    EXPECT_EQ(d.Filhos(QStringLiteral("total/retTrib")), Nomes("vIRRF"));
    EXPECT_EQ(d.Valor(QStringLiteral("total/vNFTot")), QStringLiteral("110.50"));
    EXPECT_EQ(d.Alertas(), QStringList{Alerta("W22a", "dCompet", "Nenhum valor informado")});

    // When cRegTrib is left at its default and vISS opens the group, the regime is written as "1".
    TDocumentoGrupos regime;
    regime.nfe.Total.ISSQNtot.vISS = Currency(1);
    regime.Gerar();
    EXPECT_EQ(regime.Valor(QStringLiteral("total/ISSQNtot/cRegTrib")), QStringLiteral("1"));
}

TEST(GrupoTotal, PartilhaEmVersoes)
{
    // Runs each version on a new one-item document, because the partilha group changes by version:
    // vBCFCPUFDest appears only from 4.00 on, and pICMSInterPart has four decimals from 3.10 on
    // but two in 3.00, while pICMSInter keeps two decimals in every version.
    for (const double versao : {4.0, 3.1, 3.0}) {
        TDocumentoGrupos d(55, versao);
        // NovoItem adds a det item, so the partilha group ends up under det/imposto.
        TICMSUFDest& dest = d.NovoItem().Imposto.ICMSUFDest;
        dest.pICMSInterPart = Currency(40);
        dest.pICMSInter = Currency(12);
        d.Gerar();
        const QString grupo = QStringLiteral("det/imposto/ICMSUFDest");
        EXPECT_EQ(d.Filhos(grupo).contains(u"vBCFCPUFDest"), versao >= 4) << versao;
        EXPECT_EQ(d.Valor(grupo + QStringLiteral("/pICMSInterPart")),
                  versao >= 3.1 ? QStringLiteral("40.0000") : QStringLiteral("40.00"))
            << versao;
        EXPECT_EQ(d.Valor(grupo + QStringLiteral("/pICMSInter")), QStringLiteral("12.00")) << versao;
    }
}

TEST(GrupoCobr, FaturaEDuplicatas)
{
    // Without an invoice or an installment, cobr is left out completely.
    TDocumentoGrupos vazia;
    vazia.Gerar();
    EXPECT_FALSE(vazia.Tem(QStringLiteral("cobr")));

    // An installment alone makes cobr hold only dup. In the default version each dup writes nDup
    // and dVenc even when they are empty, while 3.10 (checked below) writes only vDup.
    TDocumentoGrupos soDuplicata;
    soDuplicata.nfe.Cobr.Dup.New().vDup = Currency(10);
    soDuplicata.Gerar();
    EXPECT_EQ(soDuplicata.Filhos(QStringLiteral("cobr")), Nomes("dup"));
    EXPECT_EQ(soDuplicata.Filhos(QStringLiteral("cobr/dup")), Nomes("nDup dVenc vDup"));

    // With CamposFatObrigatorios set, fat always writes vOrig, vDesc and vLiq next to nFat.
    // Without the option, only the field that was set is written.
    for (const bool obrigatorios : {true, false}) {
        TDocumentoGrupos d;
        d.writer.Opcoes().CamposFatObrigatorios = obrigatorios;
        d.nfe.Cobr.Fat.nFat = QStringLiteral("1");
        d.Gerar();
        EXPECT_EQ(d.Filhos(QStringLiteral("cobr/fat")), obrigatorios ? Nomes("nFat vOrig vDesc vLiq") : Nomes("nFat"));
    }

    TDocumentoGrupos v310(55, 3.1);
    v310.nfe.Cobr.Dup.New().vDup = Currency(10);
    v310.Gerar();
    EXPECT_EQ(v310.Filhos(QStringLiteral("cobr/dup")), Nomes("vDup"));
}

TEST(GrupoPag, UmPagComDetPagDesde400)
{
    // In 4.00 every payment becomes a detPag inside a single pag. In 3.10, model 65 writes one pag
    // per payment and model 55 writes no pag at all.
    TDocumentoGrupos d;
    TpagCollectionItem& dinheiro = d.nfe.pag.New();
    dinheiro.vPag = Currency(10);
    TpagCollectionItem& cartao = d.nfe.pag.New();
    cartao.tPag = TnfFormaPagamento::fpCartaoCredito;
    cartao.vPag = Currency(20);
    d.Gerar();
    // An empty path names the root, so this counts the pag elements directly under it.
    EXPECT_EQ(d.Filhos(QStringLiteral("")).count(u"pag"), 1);
    EXPECT_EQ(d.Filhos(QStringLiteral("pag")), Nomes("detPag detPag"));
    // The index counts from zero, so detPag[1] is the card payment. It writes only tPag and vPag.
    EXPECT_EQ(d.Filhos(QStringLiteral("pag/detPag[1]")), Nomes("tPag vPag"));

    // vTroco on its own still opens pag, with no detPag inside.
    TDocumentoGrupos semPagamento;
    semPagamento.nfe.pag.vTroco = Currency(2);
    semPagamento.Gerar();
    EXPECT_EQ(semPagamento.Filhos(QStringLiteral("pag")), Nomes("vTroco"));

    TDocumentoGrupos nfce310(65, 3.1);
    nfce310.nfe.pag.New().vPag = Currency(1);
    nfce310.nfe.pag.New().vPag = Currency(2);
    nfce310.nfe.pag.vTroco = Currency(1);
    nfce310.Gerar();
    EXPECT_EQ(nfce310.Filhos(QStringLiteral("")).count(u"pag"), 2);
    EXPECT_EQ(nfce310.Filhos(QStringLiteral("pag[1]")), Nomes("tPag vPag"));

    TDocumentoGrupos nfe310(55, 3.1);
    nfe310.nfe.pag.New().vPag = Currency(1);
    nfe310.Gerar();
    EXPECT_FALSE(nfe310.Tem(QStringLiteral("pag")));
}

// The card subgroup depends on tpIntegra. A card with only a brand writes no card. Setting
// tpIntegra writes card with only tpIntegra ("2" for tiPagNaoIntegrado). Setting UFPag writes
// CNPJPag empty with the YA03c alert.
TEST(GrupoPag, CartaoPelaIntegracaoEBandeira)
{
    TDocumentoGrupos d;
    TpagCollectionItem& credito = d.nfe.pag.New();
    credito.tPag = TnfFormaPagamento::fpCartaoCredito;
    credito.tBand = TnfBandeiraCartao::bcVisa;
    TpagCollectionItem& dinheiro = d.nfe.pag.New();
    dinheiro.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    TpagCollectionItem& estabelecimento = d.nfe.pag.New();
    estabelecimento.UFPag = QStringLiteral("SP");
    d.Gerar();
    EXPECT_FALSE(d.Tem(QStringLiteral("pag/detPag[0]/card")));
    EXPECT_EQ(d.Filhos(QStringLiteral("pag/detPag[1]/card")), Nomes("tpIntegra"));
    EXPECT_EQ(d.Valor(QStringLiteral("pag/detPag[1]/card/tpIntegra")), QStringLiteral("2"));
    EXPECT_EQ(d.Filhos(QStringLiteral("pag/detPag[2]")), Nomes("tPag vPag CNPJPag UFPag"));
    EXPECT_EQ(d.Alertas(), QStringList{Alerta("YA03c", "CNPJPag", "Nenhum valor informado")});
}

// Each transport subgroup appears only when data reaches it. modFrete mfSemFrete is written as
// "9", and the transporter's IE is trimmed of spaces. A set cMunFG writes the whole retTransp with
// CFOP empty. All six trailers are still written, with an X22 alert for more than 5. A seal gives
// vol with qVol and lacres.
TEST(GrupoTransp, GruposSeguemOsDados)
{
    TDocumentoGrupos d;
    TTransp& t = d.nfe.Transp;
    t.modFrete = TnfModalidadeFrete::mfSemFrete;
    t.Transporta.IE = QStringLiteral("  ISENTO ");
    t.veicTransp.placa = QStringLiteral("ABC1234");
    for (int i = 0; i < 6; ++i)
        t.Reboque.New().placa = QStringLiteral("REB%1000").arg(i);
    t.retTransp.cMunFG = 3550308;
    t.Vol.New().Lacres.New().nLacre = QStringLiteral("L1");
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("transp")),
              Nomes("modFrete transporta retTransp veicTransp reboque reboque reboque reboque reboque reboque vol"));
    EXPECT_EQ(d.Valor(QStringLiteral("transp/modFrete")), QStringLiteral("9"));
    EXPECT_EQ(d.Filhos(QStringLiteral("transp/transporta")), Nomes("IE"));
    EXPECT_EQ(d.Valor(QStringLiteral("transp/transporta/IE")), QStringLiteral("ISENTO"));
    EXPECT_EQ(d.Filhos(QStringLiteral("transp/retTransp")), Nomes("vServ vBCRet pICMSRet vICMSRet CFOP cMunFG"));
    // CFOP comes out empty and raises both an invalid-content alert and a no-value alert.
    EXPECT_EQ(d.Valor(QStringLiteral("transp/retTransp/CFOP")), QString());
    EXPECT_EQ(d.Filhos(QStringLiteral("transp/vol")), Nomes("qVol lacres"));
    // The trailer count alert comes before the list.
    EXPECT_EQ(d.Alertas(), (QStringList{Alerta("X16", "CFOP", "Conteúdo inválido"),
                                        Alerta("X16", "CFOP", "Nenhum valor informado"),
                                        AlertaOcorrencias("X22", "reboque", 5)}));
}

TEST(GrupoTransp, InscricaoDaTransportadoraSoDigitos)
{
    TDocumentoGrupos d;
    d.writer.Opcoes().ValidarInscricoes = true;
    d.nfe.Transp.Transporta.IE = QStringLiteral("110.042.490.115");
    d.nfe.Transp.Transporta.UF = QStringLiteral("SP");
    d.Gerar();
    EXPECT_EQ(d.Valor(QStringLiteral("transp/transporta/IE")), QStringLiteral("110042490115"));
    EXPECT_EQ(d.Alertas(), QStringList{Alerta("X07", "IE", "Conteúdo inválido")});
}

TEST(GruposFinais, IntermediadorInformacoesExportacaoCompraECana)
{
    // infIntermed is not written in 3.10, even with a CNPJ.
    TDocumentoGrupos v310(55, 3.1);
    v310.nfe.infIntermed.CNPJ = QStringLiteral("11222333000181");
    v310.Gerar();
    EXPECT_FALSE(v310.Tem(QStringLiteral("infIntermed")));

    TDocumentoGrupos d;
    TprocRefCollectionItem& proc = d.nfe.InfAdic.procRef.New();
    proc.nProc = QStringLiteral("123");
    TobsContCollectionItem& obs = d.nfe.InfAdic.obsCont.New();
    obs.xCampo = QStringLiteral("123456789012345678901");
    obs.xTexto = QStringLiteral("Texto");
    d.nfe.exporta.xLocExporta = QStringLiteral("PORTO");
    d.nfe.cana.deduc.New().xDed = QStringLiteral("TAXA");
    d.Gerar();
    // infAdic writes obsCont before procRef, although procRef was added first. An unset indProc is
    // written next to nProc.
    EXPECT_EQ(d.Filhos(QStringLiteral("infAdic")), Nomes("obsCont procRef"));
    EXPECT_EQ(d.Filhos(QStringLiteral("infAdic/procRef")), Nomes("nProc indProc"));
    // The 21-character xCampo attribute is written in full, not cut, and only the ZO5 alert
    // reports the length.
    EXPECT_EQ(d.Elemento(QStringLiteral("infAdic/obsCont")).Atributo(QStringLiteral("xCampo")).size(), 21);
    EXPECT_EQ(d.Filhos(QStringLiteral("exporta")), Nomes("UFSaidaPais xLocExporta"));
    EXPECT_EQ(d.Filhos(QStringLiteral("cana")), Nomes("qTotMes qTotAnt qTotGer deduc vFor vTotDed vLiqFor"));
    // qTotMes is written as zero with ten decimals, even though only a deduction was set on cana.
    EXPECT_EQ(d.Valor(QStringLiteral("cana/qTotMes")), QStringLiteral("0.0000000000"));
    EXPECT_EQ(d.Alertas(), (QStringList{Alerta("ZO5", "xCampo", "Tamanho maior que o máximo permitido"),
                                        Alerta("ZA02", "UFSaidaPais", "Nenhum valor informado"),
                                        Alerta("ZA02", "UFSaidaPais", "Conteúdo inválido")}));
}

// The hash of the technical responsible's code, on a model whose key is known.
TEST(GrupoInfRespTec, HashDoCSRT)
{
    // The fields below fix the access key: 41, 1806 from dEmi, the CNPJ, 55, series 890,
    // 000000604, the emission-type digit 1, 02819069 and check digit 7. Those make up the checked
    // key, so the expected hash can be known in advance.
    TDocumentoGrupos d;
    TIde& ide = d.nfe.Ide;
    ide.cUF = 41;
    ide.dEmi = NFeExemplo::Quando(2018, 6, 15, 10, 0);
    ide.serie = 890;
    ide.nNF = 604;
    ide.cNF = 2819069;
    d.nfe.Emit.CNPJCPF = QStringLiteral("78393592000146");
    d.nfe.infRespTec.CNPJ = QStringLiteral("78393592000146");
    d.nfe.infRespTec.xContato = QStringLiteral("RESPONSAVEL");
    d.nfe.infRespTec.email = QStringLiteral("resp@example.com");
    d.nfe.infRespTec.fone = QStringLiteral("4133334444");
    // IdCSRT 1 is written with two digits as "01". A nonzero id together with the code adds idCSRT
    // and hashCSRT after fone.
    d.writer.IdCSRT = 1;
    d.writer.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    d.Gerar();
    ASSERT_EQ(d.writer.FpChaveNFe, QStringLiteral("41180678393592000146558900000006041028190697"));
    EXPECT_EQ(d.Filhos(QStringLiteral("infRespTec")), Nomes("CNPJ xContato email fone idCSRT hashCSRT"));
    EXPECT_EQ(d.Valor(QStringLiteral("infRespTec/idCSRT")), QStringLiteral("01"));
    // 28 base64 characters, the size of a 20-byte digest.
    EXPECT_EQ(d.Valor(QStringLiteral("infRespTec/hashCSRT")), QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
    // The code itself never appears in the written XML; only its hash does.
    EXPECT_FALSE(d.Xml().contains(d.writer.CSRT));

    // With id 0, neither idCSRT nor hashCSRT is written.
    d.writer.IdCSRT = 0;
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("infRespTec")), Nomes("CNPJ xContato email fone"));
    // The code reaches no alert, even when the group's fields are wrong.
    d.writer.IdCSRT = 123;
    // Clearing fone is what makes the alerts list non-empty, so the check below has something to
    // search.
    d.nfe.infRespTec.fone.clear();
    d.Gerar();
    EXPECT_FALSE(d.Alertas().join(u'\n').contains(d.writer.CSRT));
    EXPECT_FALSE(d.Alertas().isEmpty());
}

} // namespace
