/*
 * Checks how the NF-e writer builds the ide group. It covers which children are written, and in
 * what order, for each layout version and model, how the dhCont/xJust contingency pair and the
 * referenced-document list come out, and which alerts the writer's checks add. Each test fills a
 * TNFe inside an NFeGerada, calls Gerar for the XML text, then inspects that text and the writer's
 * alert list. PreencherTudo fills every optional ide field so the version table can compare
 * complete child lists. Several tests reuse one NFeGerada across Gerar calls and change the model
 * in between; their expected alert lists show that each generation reports only its own alerts.
 */
#include <gtest/gtest.h>

#include "tests/nfe/model/xml/NFeExemplo.h"

using namespace NFeExemplo;

namespace {

// A 44-digit access key that the writer accepts. It fills NFref and gPagAntecipado entries, and
// ReferencedDocuments derives a rejected key from it by changing the final digit.
const QString ChaveValida = QStringLiteral("35240311222333000181550010000012341123456781");

// Splits an expected child list on single spaces without SkipEmptyParts. A doubled space would add
// an empty name, and a missing space at a literal join would merge two names. Either way the
// comparison fails, so each line of the case literals ends in a space.
QStringList Nomes(const char16_t* lista)
{
    return QString::fromUtf16(lista).split(u' ');
}

// Every optional part of ide filled.
void PreencherTudo(TNFe& nfe)
{
    TIde& ide = nfe.Ide;
    // dSaiEnt carries both date and 14:20. Layout 2.00 writes it as dSaiEnt plus the separate
    // hSaiEnt below; later layouts write the single dhSaiEnt, which the 4.00 NFC-e row leaves out.
    ide.dSaiEnt = Quando(2024, 3, 15, 14, 20);
    ide.hSaiEnt = TDateTime::fromTime(QTime(14, 20));
    ide.dPrevEntrega = Quando(2024, 3, 20);
    ide.cMunFGIBS = 3550308;
    // A debit note is given its kind as well. The table expects tpNFDebito, like indIntermed, only
    // in the 4.00 rows.
    ide.finNFe = TnfFinalidadeNFe::fnDebito;
    ide.tpNFDebito = TtpNFDebito::tdAnulacao;
    ide.indIntermed = TindIntermed::iiOperacaoSemIntermediador;
    // dhCont and xJust are filled as a pair. At 9:00 the expected text is 2024-03-15T09:00:00
    // under layout 2.00, and it gains the -03:00 offset from 3.10 on.
    ide.dhCont = Quando(2024, 3, 15, 9);
    ide.xJust = QStringLiteral("Falha de comunicação com a SEFAZ autorizadora");
    // New appends an entry and returns it, so one call both adds and fills an NFref entry; the
    // same holds for gPagAntecipado below.
    ide.NFref.New().refNFe = ChaveValida;
    // All three gCompraGov fields are set. ListLimitsAndGovernmentPurchase shows the group is left
    // out when only tpEnteGov is set.
    ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgMunicipios;
    ide.gCompraGov.tpOperGov = TtpOperGov::togFornecimento;
    ide.gCompraGov.pRedutor = 10;
    ide.gPagAntecipado.New().refNFe = ChaveValida;
}

} // namespace

TEST(TNFeXmlWriterIde, ChildrenByVersionAndModel)
{
    // Each row holds the layout version, the model (55 or 65) and the exact child order expected
    // in ide. Layout 2.00 also moves NFref up between cMunFGIBS and tpImp and uses
    // dEmi/dSaiEnt/hSaiEnt. indPag appears only in the 3.10 and 2.00 rows.
    const struct {
        double versao;
        int modelo;
        const char16_t* filhos;
    } casos[] = {
        {4, 55, u"cUF cNF natOp mod serie nNF dhEmi dhSaiEnt dPrevEntrega tpNF idDest cMunFG cMunFGIBS tpImp tpEmis "
                u"cDV tpAmb finNFe tpNFDebito indFinal indPres indIntermed procEmi verProc dhCont xJust NFref "
                u"gCompraGov gPagAntecipado"},
        {4, 65, u"cUF cNF natOp mod serie nNF dhEmi dPrevEntrega tpNF idDest cMunFG cMunFGIBS tpImp tpEmis "
                u"cDV tpAmb finNFe tpNFDebito indFinal indPres indIntermed procEmi verProc dhCont xJust NFref "
                u"gCompraGov gPagAntecipado"},
        {3.1, 55, u"cUF cNF natOp indPag mod serie nNF dhEmi dhSaiEnt dPrevEntrega tpNF idDest cMunFG cMunFGIBS "
                  u"tpImp tpEmis cDV tpAmb finNFe indFinal indPres procEmi verProc dhCont xJust NFref gCompraGov "
                  u"gPagAntecipado"},
        {2, 55, u"cUF cNF natOp indPag mod serie nNF dEmi dSaiEnt hSaiEnt dPrevEntrega tpNF cMunFG cMunFGIBS NFref "
                u"tpImp tpEmis cDV tpAmb finNFe procEmi verProc dhCont xJust gCompraGov gPagAntecipado"},
    };
    for (const auto& caso : casos) {
        // Built inside the loop so every case generates under the tzEstado time-zone mode. Here
        // that mode yields the -03:00 offset checked below.
        FusoInstalado fuso(TFisModoDeteccaoFuso::tzEstado);
        // A fresh NFeGerada per case keeps one case's version and model from carrying into the
        // next.
        NFeGerada g;
        PreencherTudo(g.nfe);
        g.nfe.infNFe.Versao = caso.versao;
        g.nfe.Ide.modelo = caso.modelo;
        const QString xml = g.Gerar();
        EXPECT_EQ(FilhosDe(xml, QStringLiteral("ide")), Nomes(caso.filhos)) << caso.versao << " " << caso.modelo;
        // Alertas keeps only the alerts containing the given text, here every ide alert (ids
        // beginning with B). On failure the whole list is printed, showing what the filled fields
        // triggered.
        EXPECT_TRUE(g.Alertas(QStringLiteral("ID:B")).isEmpty())
            << caso.versao << " " << g.writer.ListaDeAlertas.join(u'\n').toStdString();
        // Only the 2.00 row takes this branch. Its dates and times carry no offset, dEmi is a bare
        // date and hSaiEnt is hh:mm:ss.
        if (caso.versao < 3) {
            EXPECT_EQ(Valor(xml, QStringLiteral("dEmi")), QStringLiteral("2024-03-15"));
            EXPECT_EQ(Valor(xml, QStringLiteral("hSaiEnt")), QStringLiteral("14:20:00"));
            EXPECT_EQ(Valor(xml, QStringLiteral("dhCont")), QStringLiteral("2024-03-15T09:00:00"));
        } else {
            EXPECT_EQ(Valor(xml, QStringLiteral("dhCont")), QStringLiteral("2024-03-15T09:00:00-03:00"));
        }
    }

    // The plain document: no optional field of ide.
    NFeGerada g;
    // With nothing optional set the writer emits 19 children. The list matches the 4.00 pattern
    // (dhEmi and idDest, no indPag).
    EXPECT_EQ(FilhosDe(g.Gerar(), QStringLiteral("ide")),
              Nomes(u"cUF cNF natOp mod serie nNF dhEmi tpNF idDest cMunFG tpImp tpEmis cDV tpAmb finNFe "
                    u"indFinal indPres procEmi verProc"));
}

TEST(TNFeXmlWriterIde, Contingency)
{
    // The manual mode takes the offset as given, so the dhCont values below end in -03:00.
    FusoInstalado fuso(TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00"));
    NFeGerada g;
    // Only xJust is set, yet dhCont is still written: the unset value comes out as
    // 1899-12-30T00:00:00-03:00, and no alert containing ID:B2 is raised.
    g.nfe.Ide.xJust = QStringLiteral("Sem internet na loja desde as nove horas");
    QString xml = g.Gerar();
    EXPECT_EQ(Valor(xml, QStringLiteral("dhCont")), QStringLiteral("1899-12-30T00:00:00-03:00"));
    EXPECT_TRUE(g.Alertas(QStringLiteral("ID:B2")).isEmpty());

    // The pair reversed: with xJust cleared and dhCont set, both tags are still written, xJust
    // empty, and one B29 alert reports the missing justification.
    g.nfe.Ide.xJust.clear();
    g.nfe.Ide.dhCont = Quando(2024, 3, 15, 9);
    xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral("<dhCont>2024-03-15T09:00:00-03:00</dhCont><xJust></xJust>")));
    EXPECT_EQ(g.Alertas(QStringLiteral("ID:B2")),
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:B29/xJust(Justificativa da entrada em contingência) - "
                                         "Nenhum valor informado.")});
}

TEST(TNFeXmlWriterIde, ChecksAndAlertPattern)
{
    NFeGerada g;
    // A custom format replaces %TAG%, %DESCRICAO% and %MSG%, but like the default one it leaves
    // %TAGNIVEL% as literal text. It has no trailing period and the messages below have none, so
    // the period in default-format alerts comes from the format.
    g.writer.Opcoes().FormatoAlerta = QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%");
    // Rejected values are still written as given: cUF 99 appears in the XML and the empty natOp as
    // an empty element. Only the alerts report them.
    g.nfe.Ide.cUF = 99;
    g.nfe.Ide.cMunFG = 3550309;
    g.nfe.Ide.natOp.clear();
    // 21 characters exceed verProc's maximum; the length alert appends the offending value in
    // brackets.
    g.nfe.Ide.verProc = QString(21, u'v');
    const QString xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral("<cUF>99</cUF>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<natOp></natOp>")));
    // Only the first four alerts are compared. They follow the order the fields take in ide (cUF,
    // natOp, cMunFG, verProc), not the order they were set in.
    EXPECT_EQ(g.writer.ListaDeAlertas.mid(0, 4),
              (QStringList{QStringLiteral("[ %TAGNIVEL%cUF ] Código IBGE da UF - Conteúdo inválido"),
                           QStringLiteral("[ %TAGNIVEL%natOp ] Descrição da Natureza da Operação - Nenhum valor informado"),
                           QStringLiteral("[ %TAGNIVEL%cMunFG ] Código do Município FG - Conteúdo inválido"),
                           QStringLiteral("[ %TAGNIVEL%verProc ] Versão do processo de emissão - Tamanho maior que o "
                                          "máximo permitido [") + QString(21, u'v') + u']'}));

    // The untouched default document raises no alert at all, so the four alerts above come from
    // the changed fields.
    NFeGerada valido;
    valido.Gerar();
    EXPECT_TRUE(valido.writer.ListaDeAlertas.isEmpty()) << valido.writer.ListaDeAlertas.join(u'\n').toStdString();
}

TEST(TNFeXmlWriterIde, ReferencedDocuments)
{
    NFeGerada g;
    // refs is a reference into g.nfe, so the edits below and the Clear further down change what
    // later Gerar calls write.
    TNFrefCollection& refs = g.nfe.Ide.NFref;
    TNFrefCollectionItem& duas = refs.New();
    // The NFe prefix is dropped on output. With refNFe and refCTe both set on one entry, both are
    // written inside the same NFref with no alert.
    duas.refNFe = QStringLiteral("NFe") + ChaveValida;
    duas.refCTe = ChaveValida;
    // The dots are stripped, leaving 12 digits. The value is written but falls below the minimum
    // length, giving the B13 alert.
    refs.New().refNFeSig = QStringLiteral("3524.0311.2223");
    TRefNF& nf = refs.New().RefNF;
    // Resets RefNF to its default state before it is filled field by field.
    nf = {};
    nf.cUF = 35;
    // Month 13 is written as given and draws the B16 alert for an invalid period.
    nf.AAMM = QStringLiteral("2413");
    // Punctuation is stripped on output, giving 11222333000181.
    nf.CNPJ = QStringLiteral("11.222.333/0001-81");
    // The integer model is written with two digits, 02; under 4.00 it raises no alert.
    nf.modelo = 2;
    nf.serie = 1;
    nf.nNF = 77;
    TRefNFP& nfp = refs.New().RefNFP;
    nfp.cUF = 35;
    nfp.AAMM = QStringLiteral("2403");
    // After stripping, the 11 digits are written under a CPF tag, not CNPJ.
    nfp.CNPJCPF = QStringLiteral("111.444.777-35");
    nfp.IE = QStringLiteral("110042490114");
    // The text model 4 is padded to 04 as well.
    nfp.modelo = QStringLiteral("4");
    nfp.serie = 2;
    nfp.nNF = 88;
    TRefECF& ecf = refs.New().RefECF;
    ecf.modelo = TnfECFModRef::ECFModRef2D;
    // nECF abc comes out as 000 and nCOO 12 as 000012, so these fields are zero-padded to 3 and 6
    // digits. Neither raises an alert.
    ecf.nECF = QStringLiteral("abc");
    ecf.nCOO = QStringLiteral("12");
    // An entry with nothing filled still writes an empty NFref element, without an alert.
    refs.New();

    const QString xml = g.Gerar();
    // Cuts out everything after verProc up to </ide>. In this default 4.00 document only the NFref
    // entries follow verProc.
    const QString ide = xml.section(QStringLiteral("<verProc>Zavo 6.0</verProc>"), 1).section(QStringLiteral("</ide>"), 0, 0);
    EXPECT_EQ(ide, QStringLiteral(
        "<NFref><refNFe>35240311222333000181550010000012341123456781</refNFe>"
        "<refCTe>35240311222333000181550010000012341123456781</refCTe></NFref>"
        "<NFref><refNFeSig>352403112223</refNFeSig></NFref>"
        "<NFref><refNF><cUF>35</cUF><AAMM>2413</AAMM><CNPJ>11222333000181</CNPJ><mod>02</mod><serie>1</serie>"
        "<nNF>77</nNF></refNF></NFref>"
        "<NFref><refNFP><cUF>35</cUF><AAMM>2403</AAMM><CPF>11144477735</CPF><IE>110042490114</IE><mod>04</mod>"
        "<serie>2</serie><nNF>88</nNF></refNFP></NFref>"
        "<NFref><refECF><mod>2D</mod><nECF>000</nECF><nCOO>000012</nCOO></refECF></NFref>"
        "<NFref></NFref>"));
    // Exactly two alerts: the double reference, the padded values and model 02 all pass, and only
    // the short refNFeSig and month 13 fail.
    EXPECT_EQ(g.writer.ListaDeAlertas,
              (QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:B13/refNFeSig(Chave de acesso das NF-e referenciadas) - "
                                          "Tamanho menor que o mínimo permitido [352403112223]."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:B16/AAMM(Ano e Mês) - Periodo inválido.")}));

    // A model 2 paper invoice is accepted from layout 4.00 only.
    g.nfe.infNFe.Versao = 3.1;
    // The same refs regenerated under 3.10, where model 02 in refNF now draws B18. The filter on
    // the B18 id is needed because the other alerts still occur.
    g.Gerar();
    EXPECT_EQ(g.Alertas(QStringLiteral("ID:B18/")),
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:B18/mod(Modelo do Documento Fiscal) - Modelo de documento "
                                         "inválido.")});

    refs.Clear();
    // Keeps the first 43 characters and puts 0 in place of the final check digit, so the key no
    // longer validates. The single expected B13 entry also shows that the earlier refNFeSig alert
    // is gone.
    refs.New().refNFe = ChaveValida.left(43) + u'0';
    g.Gerar();
    EXPECT_EQ(g.Alertas(QStringLiteral("ID:B13/")),
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:B13/refNFe(Chave de acesso das NF-e referenciadas) - "
                                         "Conteúdo inválido.")});
}

TEST(TNFeXmlWriterIde, ListLimitsAndGovernmentPurchase)
{
    NFeGerada g;
    // 1000 entries, one past the maximum of 999. All are still written, and a single B12a alert
    // reports the excess.
    for (int i = 0; i < 1000; ++i)
        g.nfe.Ide.NFref.New().refNFe = ChaveValida;
    // 100 keys go into one gPagAntecipado group, one over its limit of 99. They become repeated
    // refNFe children of that single element, as the counts below check.
    for (int i = 0; i < 100; ++i)
        g.nfe.Ide.gPagAntecipado.New().refNFe = ChaveValida;
    // Only tpEnteGov is set here, and gCompraGov is left out without an alert.
    g.nfe.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao;
    QString xml = g.Gerar();
    EXPECT_EQ(xml.count(QStringLiteral("<NFref>")), 1000);
    EXPECT_EQ(xml.count(QStringLiteral("<gPagAntecipado>")), 1);
    EXPECT_EQ(xml.section(QStringLiteral("<gPagAntecipado>"), 1).count(QStringLiteral("<refNFe>")), 100);
    EXPECT_FALSE(xml.contains(QStringLiteral("gCompraGov")));
    EXPECT_EQ(g.writer.ListaDeAlertas,
              (QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:B12a/NFref(Quantidade de Documento Fiscal) - Número de "
                                          "ocorrências maior que o máximo permitido - Máximo 999."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:BB02/refNFe(Chave de acesso das NF-e referenciadas) - "
                                          "Número de ocorrências maior que o máximo permitido - Máximo 99.")}));

    g.nfe.Ide.NFref.Clear();
    // Back to 99 keys, exactly the maximum, and no NFref entries, so this generation raises no
    // alert.
    g.nfe.Ide.gPagAntecipado.Delete(0);
    g.nfe.Ide.gCompraGov.tpOperGov = TtpOperGov::togRecebimentoPag;
    // With tpOperGov and pRedutor also set, gCompraGov is written in the order tpEnteGov,
    // pRedutor, tpOperGov, with pRedutor at four decimals (12.5000). It sits right before
    // gPagAntecipado.
    g.nfe.Ide.gCompraGov.pRedutor = 12.5;
    xml = g.Gerar();
    EXPECT_TRUE(g.writer.ListaDeAlertas.isEmpty());
    EXPECT_TRUE(xml.contains(QStringLiteral("<gCompraGov><tpEnteGov>1</tpEnteGov><pRedutor>12.5000</pRedutor>"
                                            "<tpOperGov>2</tpOperGov></gCompraGov><gPagAntecipado><refNFe>")));
}
