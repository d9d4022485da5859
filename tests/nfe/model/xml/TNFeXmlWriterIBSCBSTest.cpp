// The tax-reform groups: IBS/CBS of the item by CST and model, government purchase, credits,
// referenced documents, the selective tax and the totals IBSCBSTot and ISTot.

#include <gtest/gtest.h>

#include "tests/nfe/model/xml/GruposTeste.h"
#include "tests/nfe/model/xml/NFeExemplo.h"
#include "tests/support/QtPrinters.h"

namespace {

// Checks which tax-reform groups the writer emits for an item and in the totals. Each scenario is
// built on a TDocumentoGrupos, generated, and read back as element names, texts and alerts by
// path. IBSCBS() gives an item the CST and classification the group needs to appear.
// GrupoEsperado() is the table of main groups by CST and model that the loop test compares
// against. Other tests cover when optional sub-groups, IS and the totals appear, their order, and
// that generating again neither repeats output nor keeps totals once the item groups are gone.
QStringList Nomes(const char* texto)
{
    return QString::fromLatin1(texto).split(u' ', Qt::SkipEmptyParts);
}

TIBSCBS& IBSCBS(TDetCollectionItem& item, TCSTIBSCBS cst)
{
    // Sets CST and a non-empty cClassTrib, which together make the group written. The returned
    // reference lets callers add fields or remove the classification again, as cClassTrib.clear()
    // does below.
    TIBSCBS& t = item.Imposto.IBSCBS;
    t.CST = cst;
    t.cClassTrib = QStringLiteral("000001");
    return t;
}

// The main group each CST takes, by model.
QString GrupoEsperado(TCSTIBSCBS cst, int modelo)
{
    // An empty result means the IBSCBS group holds only CST and cClassTrib. The model-dependent
    // cases give a group on 55 and nothing on 65; for example, cst800 gives gTransfCred on 55 and
    // an empty result on 65.
    switch (cst) {
    case TCSTIBSCBS::cst000:
    case TCSTIBSCBS::cst200:
    case TCSTIBSCBS::cst220:
    case TCSTIBSCBS::cst510:
        return QStringLiteral("gIBSCBS");
    case TCSTIBSCBS::cst515:
    case TCSTIBSCBS::cst550:
    case TCSTIBSCBS::cst830:
        return modelo == 55 ? QStringLiteral("gIBSCBS") : QString();
    case TCSTIBSCBS::cst620:
        return QStringLiteral("gIBSCBSMono");
    case TCSTIBSCBS::cst800:
        return modelo == 55 ? QStringLiteral("gTransfCred") : QString();
    case TCSTIBSCBS::cst811:
        return modelo == 55 ? QStringLiteral("gAjusteCompet") : QString();
    default:
        return {};
    }
}

TEST(GrupoIBSCBS, GrupoPrincipalPorCSTEModelo)
{
    for (const int modelo : {55, 65}) {
        // Walks every integer from cst000 to cst830 inclusive, so values not named in
        // GrupoEsperado fall to its empty default.
        for (int c = static_cast<int>(TCSTIBSCBS::cst000); c <= static_cast<int>(TCSTIBSCBS::cst830); ++c) {
            const auto cst = static_cast<TCSTIBSCBS>(c);
            // A new document for each model and CST keeps one item per run.
            TDocumentoGrupos d(modelo);
            IBSCBS(d.NovoItem(), cst);
            d.Gerar();
            QStringList esperado = Nomes("CST cClassTrib");
            // The children always start with CST and cClassTrib, followed by the main group when
            // the table gives one.
            if (!GrupoEsperado(cst, modelo).isEmpty())
                esperado.append(GrupoEsperado(cst, modelo));
            EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/IBSCBS")), esperado)
                << modelo << " " << CSTIBSCBSToStr(cst).toStdString();
            EXPECT_EQ(d.Valor(QStringLiteral("det/imposto/IBSCBS/CST")), CSTIBSCBSToStr(cst));
            // The total group is expected for every CST on both models, even when the item holds
            // only the two codes.
            EXPECT_TRUE(d.Tem(QStringLiteral("total/IBSCBSTot")));
        }
    }
}

TEST(GrupoIBSCBS, SemClassificacaoNaoHaGrupoNemTotal)
{
    TDocumentoGrupos d;
    TDetCollectionItem& item = d.NovoItem();
    IBSCBS(item, TCSTIBSCBS::cst000).cClassTrib.clear();
    // A total value is set here so the test shows the total still stays out when no item has a
    // classified group.
    d.nfe.Total.IBSCBSTot.vBCIBSCBS = 10;
    d.Gerar();
    EXPECT_FALSE(d.Tem(QStringLiteral("det/imposto/IBSCBS")));
    EXPECT_FALSE(d.Tem(QStringLiteral("total/IBSCBSTot")));
}

TEST(GrupoIBSCBS, DoacaoEstornoEPerdaEmEstoque)
{
    for (const TIndicadorEx doacao : {TIndicadorEx::tieNenhum, TIndicadorEx::tieNao, TIndicadorEx::tieSim}) {
        TDocumentoGrupos d;
        IBSCBS(d.NovoItem(), TCSTIBSCBS::cst410).indDoacao = doacao;
        d.Gerar();
        // Only tieSim writes indDoacao, as 1; tieNao and tieNenhum both give an empty value.
        EXPECT_EQ(d.Valor(QStringLiteral("det/imposto/IBSCBS/indDoacao")),
                  doacao == TIndicadorEx::tieSim ? QStringLiteral("1") : QString());
    }
    for (const int modelo : {55, 65}) {
        TDocumentoGrupos d(modelo);
        // This debit-note type makes gEstornoCred with both fields on model 55 and no gEstornoCred
        // children on model 65.
        d.nfe.Ide.tpNFDebito = TtpNFDebito::tdPerdaEmEstoque;
        IBSCBS(d.NovoItem(), TCSTIBSCBS::cst410);
        d.Gerar();
        EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/IBSCBS/gEstornoCred")),
                  modelo == 55 ? Nomes("vIBSEstCred vCBSEstCred") : QStringList())
            << modelo;
    }
}

TEST(GrupoIBSCBS, EstornoDoIBSComTamanhoSete)
{
    TDocumentoGrupos d;
    TIBSCBS& t = IBSCBS(d.NovoItem(), TCSTIBSCBS::cst410);
    t.gEstornoCred.vIBSEstCred = 123456;
    t.gEstornoCred.vCBSEstCred = 123456;
    d.Gerar();
    EXPECT_EQ(d.Valor(QStringLiteral("det/imposto/IBSCBS/gEstornoCred/vIBSEstCred")), QStringLiteral("123456.00"));
    // The value is written in full as 123456.00 and still raises a single size alert with id #1
    // carrying the raw number.
    EXPECT_EQ(d.Alertas(),
              QStringList{Alerta("#1", "vIBSEstCred", "Tamanho maior que o máximo permitido [123456]")});
}

TEST(GrupoIBSCBS, CompraGovernamental)
{
    TDocumentoGrupos d;
    d.nfe.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao;
    // Both the entity type and the operation type are set; the second half of the test shows that
    // with the entity alone gCompraGov is left out.
    d.nfe.Ide.gCompraGov.tpOperGov = TtpOperGov::togRecebimentoPag;
    IBSCBS(d.NovoItem(), TCSTIBSCBS::cst000);
    d.Gerar();
    EXPECT_TRUE(d.Tem(QStringLiteral("ide/gCompraGov")));
    const QString g = QStringLiteral("det/imposto/IBSCBS/gIBSCBS");
    // With a government purchase, gTribCompraGov ends gIBSCBS, and each of gIBSUF, gIBSMun and
    // gCBS gains a gRed whose pAliqEfet has four decimals even at zero.
    EXPECT_EQ(d.Filhos(g), Nomes("vBC gIBSUF gIBSMun vIBS gCBS gTribCompraGov"));
    for (const char* esfera : {"gIBSUF", "gIBSMun", "gCBS"})
        EXPECT_EQ(d.Filhos(g + u'/' + QString::fromLatin1(esfera) + QStringLiteral("/gRed")),
                  Nomes("pRedAliq pAliqEfet"))
            << esfera;
    EXPECT_EQ(d.Valor(g + QStringLiteral("/gCBS/gRed/pAliqEfet")), QStringLiteral("0.0000"));
    EXPECT_EQ(d.Filhos(g + QStringLiteral("/gTribCompraGov")),
              Nomes("pAliqIBSUF vTribIBSUF pAliqIBSMun vTribIBSMun pAliqCBS vTribCBS"));

    TDocumentoGrupos semOperacao;
    semOperacao.nfe.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao;
    IBSCBS(semOperacao.NovoItem(), TCSTIBSCBS::cst000);
    semOperacao.Gerar();
    EXPECT_FALSE(semOperacao.Tem(QStringLiteral("ide/gCompraGov")));
    // Without the operation type there is neither gTribCompraGov nor gRed, and gIBSUF keeps only
    // its rate and value.
    EXPECT_EQ(semOperacao.Filhos(QStringLiteral("det/imposto/IBSCBS/gIBSCBS")), Nomes("vBC gIBSUF gIBSMun vIBS gCBS"));
    EXPECT_EQ(semOperacao.Filhos(QStringLiteral("det/imposto/IBSCBS/gIBSCBS/gIBSUF")), Nomes("pIBSUF vIBSUF"));
}

TEST(GrupoIBSCBS, CreditosPresumidosECompetencia)
{
    TDocumentoGrupos d;
    TIBSCBS& t = IBSCBS(d.NovoItem(), TCSTIBSCBS::cst000);
    t.gCredPresOper.cCredPres = TcCredPres::cp02;
    t.gCredPresOper.gIBSCredPres.pCredPres = 1;
    t.gCredPresOper.gIBSCredPres.vCredPres = 2;
    t.gCredPresOper.gIBSCredPres.vCredPresCondSus = 3;
    t.gCredPresOper.gCBSCredPres.vCredPres = 4;
    // This ZFM credit type is set on a cst000 item but is not expected in its output; only the
    // cst410 item below carries gCredPresIBSZFM.
    t.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpBensCapital;
    TIBSCBS& ajuste = IBSCBS(d.NovoItem(), TCSTIBSCBS::cst811);
    ajuste.gAjusteCompet.competApur = NFeExemplo::Quando(2026, 3, 31);
    TIBSCBS& zfm = IBSCBS(d.NovoItem(), TCSTIBSCBS::cst410);
    zfm.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpBensCapital;
    zfm.gCredPresIBSZFM.competApur = NFeExemplo::Quando(2026, 12, 1);
    d.Gerar();
    // gCredPresOper gets vBCCredPres before cCredPres, and gIBSCredPres keeps pCredPres and
    // vCredPresCondSus. The vCredPres of 2 and the gCBSCredPres value are not in the expected
    // output.
    EXPECT_EQ(d.Filhos(QStringLiteral("det[0]/imposto/IBSCBS")), Nomes("CST cClassTrib gIBSCBS gCredPresOper"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det[0]/imposto/IBSCBS/gCredPresOper")),
              Nomes("vBCCredPres cCredPres gIBSCredPres"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det[0]/imposto/IBSCBS/gCredPresOper/gIBSCredPres")),
              Nomes("pCredPres vCredPresCondSus"));
    // competApur keeps only year and month; the day of the date is dropped.
    EXPECT_EQ(d.Valor(QStringLiteral("det[1]/imposto/IBSCBS/gAjusteCompet/competApur")), QStringLiteral("2026-03"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det[2]/imposto/IBSCBS/gCredPresIBSZFM")),
              Nomes("competApur tpCredPresIBSZFM vCredPresIBSZFM"));
    EXPECT_EQ(d.Valor(QStringLiteral("det[2]/imposto/IBSCBS/gCredPresIBSZFM/competApur")), QStringLiteral("2026-12"));
    // tcpBensCapital is written as 2, and vCredPresIBSZFM appears in the group although it was
    // never set.
    EXPECT_EQ(d.Valor(QStringLiteral("det[2]/imposto/IBSCBS/gCredPresIBSZFM/tpCredPresIBSZFM")), QStringLiteral("2"));
}

TEST(GrupoIBSCBS, MonofasicoSemQuantidadesZeradas)
{
    TDocumentoGrupos d;
    TgIBSCBSMono& m = IBSCBS(d.NovoItem(), TCSTIBSCBS::cst620).gIBSCBSMono;
    m.gMonoPadrao.vIBSMono = 1;
    // gMonoReten with only its base quantity set is left out, while gMonoDif with a rate is
    // written. The group is therefore gMonoPadrao, gMonoDif and the two item totals.
    m.gMonoReten.qBCMonoReten = 5;
    m.gMonoDif.pDifCBS = 10;
    d.Gerar();
    const QString g = QStringLiteral("det/imposto/IBSCBS/gIBSCBSMono");
    EXPECT_EQ(d.Filhos(g), Nomes("gMonoPadrao gMonoDif vTotIBSMonoItem vTotCBSMonoItem"));
    EXPECT_EQ(d.Filhos(g + QStringLiteral("/gMonoPadrao")), Nomes("adRemIBS adRemCBS vIBSMono vCBSMono"));
}

TEST(GrupoIBSCBS, DocumentoReferenciado)
{
    TDocumentoGrupos d;
    TDFeReferenciado& ref = d.NovoItem().DFeReferenciado;
    ref.chaveAcesso = QStringLiteral("35260111222333000181550010000000501000000058");
    // A key of only spaces counts as no key, so det[1] gets no DFeReferenciado.
    d.NovoItem().DFeReferenciado.chaveAcesso = QStringLiteral("   ");
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("det[0]/DFeReferenciado")), Nomes("chaveAcesso"));
    EXPECT_EQ(d.Valor(QStringLiteral("det[0]/DFeReferenciado/chaveAcesso")), ref.chaveAcesso);
    EXPECT_FALSE(d.Tem(QStringLiteral("det[1]/DFeReferenciado")));
    // The document's whole alert list is one invalid-content alert on chaveAcesso with id VB02.
    EXPECT_EQ(d.Alertas(), QStringList{Alerta("VB02", "chaveAcesso", "Conteúdo inválido")});
}

TEST(GrupoIBSCBSTot, SoOsGruposComValores)
{
    TDocumentoGrupos d;
    IBSCBS(d.NovoItem(), TCSTIBSCBS::cst410);
    d.nfe.Total.IBSCBSTot.vBCIBSCBS = 100;
    d.Gerar();
    // With every sub-total zero, only the base is written.
    EXPECT_EQ(d.Filhos(QStringLiteral("total/IBSCBSTot")), Nomes("vBCIBSCBS"));

    TIBSCBSTot& t = d.nfe.Total.IBSCBSTot;
    t.gIBS.gIBSMunTot.vDevTrib = 1;
    t.gCBS.vCredPresCondSus = 1;
    t.gMono.vCBSMonoRet = 1;
    t.gEstornoCred.vIBSEstCred = 1;
    // The same document is generated again after one value is set in each sub-total, and each
    // sub-total now appears. gIBS is written with both its UF and municipal parts although only
    // the municipal vDevTrib was set.
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("total/IBSCBSTot")), Nomes("vBCIBSCBS gIBS gCBS gMono gEstornoCred"));
    EXPECT_EQ(d.Filhos(QStringLiteral("total/IBSCBSTot/gIBS")),
              Nomes("gIBSUF gIBSMun vIBS vCredPres vCredPresCondSus"));
    EXPECT_EQ(d.Filhos(QStringLiteral("total/IBSCBSTot/gCBS")), Nomes("vDif vDevTrib vCBS vCredPres vCredPresCondSus"));
}

// The selective tax, written by our own decision after the layout's TIS and TISTot types.
TEST(GrupoIS, QuandoEComoEscrito)
{
    TDocumentoGrupos d;
    TgIS& semCST = d.NovoItem().Imposto.ISel;
    semCST.cClassTribIS = QStringLiteral("000001");
    semCST.vIS = 5;
    TgIS& semClasse = d.NovoItem().Imposto.ISel;
    semClasse.CSTIS = TCSTIS::cstis000;
    semClasse.vIS = 5;
    // A total IS value alone does not bring ISTot: both items lack a code, so det[0], det[1] and
    // total/ISTot all stay out.
    d.nfe.Total.ISTot.vIS = 5;
    d.Gerar();
    EXPECT_FALSE(d.Tem(QStringLiteral("det[0]/imposto/IS")));
    EXPECT_FALSE(d.Tem(QStringLiteral("det[1]/imposto/IS")));
    EXPECT_FALSE(d.Tem(QStringLiteral("total/ISTot")));

    TgIS& soCodigos = d.NovoItem().Imposto.ISel;
    soCodigos.CSTIS = TCSTIS::cstis000;
    soCodigos.cClassTribIS = QStringLiteral("000001");
    TgIS& semUnidade = d.NovoItem().Imposto.ISel;
    // Each copy carries the codes forward, so det[2], det[3] and det[4] each add fields to the one
    // before.
    semUnidade = soCodigos;
    semUnidade.vBCIS = 100;
    semUnidade.pIS = 1.5;
    semUnidade.vIS = 1.5;
    TgIS& comUnidade = d.NovoItem().Imposto.ISel;
    comUnidade = semUnidade;
    comUnidade.pISEspec = 0.25;
    comUnidade.uTrib = QStringLiteral("LT");
    comUnidade.qTrib = 2;
    // det[4] also gets IBSCBS, and the document gets a retTrib value, so the order of IS against
    // IBSCBS and of ISTot among the totals can be checked.
    IBSCBS(d.nfe.Det[4], TCSTIBSCBS::cst000);
    d.nfe.Total.retTrib.vIRRF = Currency(1);
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("det[2]/imposto/IS")), Nomes("CSTIS cClassTribIS"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det[3]/imposto/IS")), Nomes("CSTIS cClassTribIS vBCIS pIS vIS"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det[4]/imposto/IS")),
              Nomes("CSTIS cClassTribIS vBCIS pIS pISEspec uTrib qTrib vIS"));
    EXPECT_EQ(d.Valor(QStringLiteral("det[4]/imposto/IS/qTrib")), QStringLiteral("2.0000"));
    // IS comes after the interstate share and before IBS/CBS; ISTot between retTrib and IBSCBSTot.
    EXPECT_EQ(d.Filhos(QStringLiteral("det[4]/imposto")).mid(d.Filhos(QStringLiteral("det[4]/imposto")).indexOf(u"IS")),
              Nomes("IS IBSCBS"));
    EXPECT_EQ(d.Filhos(QStringLiteral("total")), Nomes("ICMSTot retTrib ISTot IBSCBSTot"));
    // ISTot.vIS still holds the 5 set before the first generation and is written as 5.00.
    EXPECT_EQ(d.Valor(QStringLiteral("total/ISTot/vIS")), QStringLiteral("5.00"));
}

TEST(GrupoIS, NotaDeCreditoSemRetornoNaoLevaIS)
{
    TDocumentoGrupos d;
    // With finNFe set to credit, a coded IS on the item is left out, and so is ISTot.
    d.nfe.Ide.finNFe = TnfFinalidadeNFe::fnCredito;
    TgIS& is = d.NovoItem().Imposto.ISel;
    is.CSTIS = TCSTIS::cstis000;
    is.cClassTribIS = QStringLiteral("000001");
    d.Gerar();
    EXPECT_FALSE(d.Tem(QStringLiteral("det/imposto/IS")));
    EXPECT_FALSE(d.Tem(QStringLiteral("total/ISTot")));
}

TEST(GeracaoRepetida, SemIBSCBSNemISNaSegundaNaoHaTotais)
{
    TDocumentoGrupos d;
    TDetCollectionItem& item = d.NovoItem();
    IBSCBS(item, TCSTIBSCBS::cst000);
    item.Imposto.ISel.CSTIS = TCSTIS::cstis000;
    item.Imposto.ISel.cClassTribIS = QStringLiteral("000001");
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("total")), Nomes("ICMSTot ISTot IBSCBSTot"));
    const QString primeiro = d.Xml();
    d.Gerar();
    // A second generation on unchanged data must give identical XML, so nothing from the first run
    // is appended.
    EXPECT_EQ(d.Xml(), primeiro);

    // Both groups are reset to defaults and generated again, leaving only ICMSTot; totals come
    // from the items of the current run, not the earlier one.
    item.Imposto.IBSCBS = TIBSCBS();
    item.Imposto.ISel = TgIS();
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("total")), Nomes("ICMSTot"));
}

} // namespace
