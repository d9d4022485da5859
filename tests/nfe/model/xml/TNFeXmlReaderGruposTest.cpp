// The group readers, one table per layout area, on real XML text: each case reads an infNFe
// body into a new model and checks what the reading rules decide (versions, defaults, codes that
// fall back or raise, lists cleared or appended, fields read by another name).

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "tests/nfe/model/xml/LeituraNFeTeste.h"

namespace {

// One row of a case table. A row either checks the model it reads or names the error the read must
// raise. When erro is set, Executar returns before it would call verificar, so error rows pass
// nullptr for the check.
struct CasoGrupo
{
    // Becomes the gtest case name through NomeCaso. It must therefore be letters, digits or
    // underscores only, and it must be unique within its table, or gtest rejects the
    // instantiation.
    const char* nome;
    // Layout version text handed to DocumentoNFe along with the body. Many rows differ only here,
    // for example IdeCompleta under "2.00", "3.10" and "4.00", to show which fields each version
    // reads.
    QByteArray versao;
    // Child elements of infNFe for this case. Groups not given here keep whatever the new model
    // starts with.
    QByteArray corpo;
    // A plain function pointer, so each table row can use a lambda without captures, which
    // converts to it implicitly.
    void (*verificar)(const TNFe&) = nullptr;
    // Held as char16_t so the accented expected messages survive intact and are turned into
    // QString with fromUtf16 before the compare.
    const char16_t* erro = nullptr; // expected ErroLeitura text instead
};

// Wraps the row's body in a full document. Then it either compares the read error text or reads
// the model and runs the row's check, never both.
void Executar(const CasoGrupo& caso)
{
    const QByteArray xml = DocumentoNFe(caso.corpo, caso.versao);
    if (caso.erro) {
        // Both sides are compared as std::string, so a mismatch prints the two message texts in
        // the failure output.
        EXPECT_EQ(ErroLeitura(xml).toStdString(), QString::fromUtf16(caso.erro).toStdString());
        // Error rows stop here, because their verificar is nullptr.
        return;
    }
    // The model read from the text is kept alive only for the check below. Each row reads into a
    // new model, so no values leak between cases.
    const auto nfe = LerNFe(xml);
    caso.verificar(*nfe);
}

// Name generator for INSTANTIATE_TEST_SUITE_P. It turns a row such as "Versao400" into the case
// name TNFeXmlReader/GruposIdentificacao.Le/Versao400.
std::string NomeCaso(const testing::TestParamInfo<CasoGrupo>& caso)
{
    return caso.param.nome;
}

// The time parts default to zero, so a date-only value compares at midnight. For example,
// Data(2024, 1, 5) is 2024-01-05 00:00:00, which is what a dDI of 2024-01-05 is expected to read
// as.
TDateTime Data(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0)
{
    return TDateTime::fromDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

// Parses the expected amount with the same Currency::fromXml text rule, so rounding happens the
// same way on both sides of a compare. Every literal passed here is a well-formed number, and the
// result is dereferenced without a check.
Currency Valor(const char* texto)
{
    return *Currency::fromXml(QString::fromLatin1(texto));
}

// A single ide that holds both the older date fields (dEmi, dSaiEnt, hSaiEnt) and the newer ones
// (dhEmi, dhSaiEnt, idDest, the tpNF debit and credit codes, indIntermed). Reading it under each
// version shows which fields that version takes and which it leaves at their defaults.
const QByteArray IdeCompleta = "<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><indPag>1</indPag><mod>55</mod>"
                               "<serie>1</serie><nNF>10</nNF><dhEmi>2024-03-05T10:20:30-03:00</dhEmi>"
                               "<dhSaiEnt>2024-03-06T08:00:00-03:00</dhSaiEnt><dEmi>2001-01-01</dEmi>"
                               "<dSaiEnt>2001-01-02</dSaiEnt><hSaiEnt>07:08:09</hSaiEnt><tpNF>0</tpNF><idDest>2</idDest>"
                               "<tpNFDebito>02</tpNFDebito><tpNFCredito>03</tpNFCredito><indFinal>1</indFinal>"
                               "<indPres>4</indPres><indIntermed>1</indIntermed></ide>";

// Identification, references and parties.
class GruposIdentificacao : public testing::TestWithParam<CasoGrupo>
{
};

// Rows for ide, emit, dest, entrega, the references, autXML, avulsa and agropecuario. Each row
// either checks the values read or expects a "fiscal:" error for an unknown code.
const CasoGrupo CasosIdentificacao[] = {
    {"Versao4SemIndPag", "4.00", "<ide><cNF>00000000</cNF><tpNF>1</tpNF></ide>",
     [](const TNFe& n) {
         // indPag is absent under 4.00, so it stays ipNenhum, while tpNF 1 maps to tnSaida. A cNF
         // of 00000000 parses to 0, which the check below expects to come back as -2, the same
         // value an absent cNF gives.
         EXPECT_EQ(n.Ide.indPag, TnfIndicadorPagamento::ipNenhum);
         EXPECT_EQ(n.Ide.cNF, -2) << "a code read as 0 is kept as -2";
         EXPECT_EQ(n.Ide.tpNF, TTipoNFe::tnSaida);
     }},
    {"CodigoNumericoLido", "4.00", "<ide><cNF>12345678</cNF></ide>",
     [](const TNFe& n) { EXPECT_EQ(n.Ide.cNF, 12345678); }},
    {"CodigoNumericoAusente", "4.00", "<ide/>", [](const TNFe& n) { EXPECT_EQ(n.Ide.cNF, -2); }},
    {"IndPagDesconhecido", "3.10", "<ide><indPag>7</indPag></ide>", nullptr,
     u"fiscal: Valor string inválido para TnfIndicadorPagamento: 7"},
    {"Versao200DatasAntigas", "2.00", IdeCompleta,
     [](const TNFe& n) {
         // Under 2.00 the dates come from dEmi, dSaiEnt and hSaiEnt, not from dhEmi or dhSaiEnt.
         // The idDest of 2 and the indFinal of 1 are not taken, so they keep doInterna and cfNao,
         // while indPag 1 is read as ipPrazo.
         EXPECT_EQ(n.Ide.dEmi, Data(2001, 1, 1));
         EXPECT_EQ(n.Ide.dSaiEnt, Data(2001, 1, 2));
         EXPECT_EQ(n.Ide.hSaiEnt, TDateTime::fromTime(QTime(7, 8, 9)));
         EXPECT_EQ(n.Ide.idDest, TnfDestinoOperacao::doInterna) << "idDest is read from 3.00 on";
         EXPECT_EQ(n.Ide.indFinal, TnfConsumidorFinal::cfNao);
         EXPECT_EQ(n.Ide.indPag, TnfIndicadorPagamento::ipPrazo);
     }},
    {"Versao310SemCamposDa400", "3.10", IdeCompleta,
     [](const TNFe& n) {
         // Under 3.10, dEmi is filled from dhEmi. The expected value is the clock time as written,
         // 10:20:30, with no shift for the -03:00 offset.
         EXPECT_EQ(n.Ide.dEmi, Data(2024, 3, 5, 10, 20, 30));
         EXPECT_EQ(n.Ide.dSaiEnt, Data(2024, 3, 6, 8));
         // hSaiEnt is not read from 3.10 on, so it stays an empty TDateTime even though the text
         // carries 07:08:09.
         EXPECT_EQ(n.Ide.hSaiEnt, TDateTime());
         // From 3.10, idDest 2 and indFinal 1 are read. The 4.00-only codes below stay at their
         // none values even though the text has them.
         EXPECT_EQ(n.Ide.idDest, TnfDestinoOperacao::doInterestadual);
         EXPECT_EQ(n.Ide.indFinal, TnfConsumidorFinal::cfConsumidorFinal);
         EXPECT_EQ(n.Ide.indPres, TnfPresencaComprador::pcEntregaDomicilio);
         EXPECT_EQ(n.Ide.indIntermed, TindIntermed::iiSemOperacao);
         EXPECT_EQ(n.Ide.tpNFDebito, TtpNFDebito::tdNenhum);
         EXPECT_EQ(n.Ide.tpNFCredito, TtpNFCredito::tcNenhum);
     }},
    {"Versao400", "4.00", IdeCompleta,
     [](const TNFe& n) {
         // Under 4.00 the same text fills these fields. tpNFCredito 03 is checked as the enum
         // member whose value is 3.
         EXPECT_EQ(n.Ide.indIntermed, TindIntermed::iiOperacaoComIntermediador);
         EXPECT_EQ(n.Ide.tpNFDebito, TtpNFDebito::tdAnulacao);
         EXPECT_EQ(n.Ide.tpNFCredito, static_cast<TtpNFCredito>(3));
     }},
    {"TpNFDebitoDesconhecido", "4.00", "<ide><tpNFDebito>99</tpNFDebito></ide>", nullptr,
     u"fiscal: Valor string inválido para TtpNFDebito: 99"},
    {"CodigoToleranteDesconhecido", "4.00", "<ide><tpEmis>X</tpEmis><finNFe>8</finNFe></ide>",
     [](const TNFe& n) {
         // tpEmis and finNFe fall back to their normal members on an unknown code ("X" and 8)
         // instead of raising. Compare IndPagDesconhecido, where an unknown indPag of 7 raises a
         // "fiscal:" error.
         EXPECT_EQ(n.Ide.tpEmis, TFisTipoEmissao::teNormal);
         EXPECT_EQ(n.Ide.finNFe, TnfFinalidadeNFe::fnNormal);
     }},
    {"EmitenteComCPF", "4.00", "<emit><CNPJ></CNPJ><CPF>12345678909</CPF><CRT>1</CRT></emit>",
     [](const TNFe& n) {
         // The empty CNPJ does not win over the CPF that follows it, so CNPJCPF holds the CPF
         // digits, and CRT 1 maps to crtSimplesNacional.
         EXPECT_EQ(n.Emit.CNPJCPF, QStringLiteral("12345678909"));
         EXPECT_EQ(n.Emit.CRT, TnfCRT::crtSimplesNacional);
         EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058) << "no enderEmit: the model's defaults stay";
     }},
    {"PaisPadraoSoNosEnderecos", "4.00",
     "<dest><CNPJ>1</CNPJ><enderDest><cPais>0</cPais><xMun>X</xMun></enderDest></dest>"
     "<entrega><CNPJ>2</CNPJ><xMun>Y</xMun></entrega>",
     [](const TNFe& n) {
         // A cPais of 0 inside enderDest is replaced by 1058, and xPais by "BRASIL". The entrega
         // group gets no such default: its cPais stays 0 and its xPais stays empty, even though
         // its other fields are read.
         EXPECT_EQ(n.Dest.EnderDest.cPais, 1058);
         EXPECT_EQ(n.Dest.EnderDest.xPais, QStringLiteral("BRASIL"));
         EXPECT_EQ(n.Entrega.cPais, 0);
         EXPECT_EQ(n.Entrega.xPais, QString());
         EXPECT_EQ(n.Entrega.CNPJCPF, QStringLiteral("2"));
     }},
    {"SemDestinatario", "4.00", "<ide/>",
     [](const TNFe& n) {
         // With no dest element at all, indIEDest still reads as inNaoContribuinte and the
         // document number stays empty.
         EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
         EXPECT_EQ(n.Dest.CNPJCPF, QString());
     }},
    {"DestinatarioEstrangeiro", "4.00",
     "<dest><idEstrangeiro>AR-123</idEstrangeiro><xNome>CLIENTE</xNome><indIEDest>9</indIEDest>"
     "<IM>55</IM><email>a@b.c</email></dest>",
     [](const TNFe& n) {
         // A foreign buyer id goes to idEstrangeiro and leaves CNPJCPF empty. indIEDest 9 maps to
         // inNaoContribuinte, and IM and email are read.
         EXPECT_EQ(n.Dest.CNPJCPF, QString());
         EXPECT_EQ(n.Dest.idEstrangeiro, QStringLiteral("AR-123"));
         EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
         EXPECT_EQ(n.Dest.IM, QStringLiteral("55"));
         EXPECT_EQ(n.Dest.Email, QStringLiteral("a@b.c"));
     }},
    {"DestinatarioVersao200", "2.00", "<dest><idEstrangeiro>X</idEstrangeiro><indIEDest>2</indIEDest><IM>1</IM></dest>",
     [](const TNFe& n) {
         // Under 2.00 the foreign id and IM are not read, while indIEDest ends as inContribuinte.
         EXPECT_EQ(n.Dest.idEstrangeiro, QString());
         EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inContribuinte);
         EXPECT_EQ(n.Dest.IM, QString());
     }},
    {"Referencias", "4.00",
     "<ide><NFref><refNFP><cUF>41</cUF><AAMM>2401</AAMM><CPF>11144477735</CPF><IE>ISENTO</IE><mod>04</mod>"
     "<serie>1</serie><nNF>87</nNF></refNFP></NFref><NFref><refNF><cUF>35</cUF><AAMM>2312</AAMM><CNPJ>3</CNPJ>"
     "<serie>2</serie><nNF>9</nNF></refNF></NFref><NFref><refECF><mod>ZZ</mod><nECF>012</nECF></refECF></NFref>"
     "<NFref><refNFP><mod></mod></refNFP></NFref></ide>",
     [](const TNFe& n) {
         // Each NFref appends one entry. Only the subgroup present in it is filled, and the other
         // subgroups of that entry keep their constructor values.
         ASSERT_EQ(n.Ide.NFref.Count(), 4);
         // The mod "04" of refNFP is kept as the text "4", with its leading zero gone. The fourth
         // entry's empty mod comes out as "0".
         EXPECT_EQ(n.Ide.NFref[0].RefNFP.modelo, QStringLiteral("4"));
         EXPECT_EQ(n.Ide.NFref[0].RefNFP.CNPJCPF, QStringLiteral("11144477735"));
         EXPECT_EQ(n.Ide.NFref[0].RefNF.cUF, 0) << "an absent refNF stays at its constructor values";
         // The refNF without a mod tag keeps modelo 0, while its nNF of 9 is read.
         EXPECT_EQ(n.Ide.NFref[1].RefNF.modelo, 0);
         EXPECT_EQ(n.Ide.NFref[1].RefNF.nNF, 9);
         // An unknown ECF model "ZZ" gives ECFModRefVazio without raising. nECF is a text, so
         // "012" keeps its leading zero.
         EXPECT_EQ(n.Ide.NFref[2].RefECF.modelo, TnfECFModRef::ECFModRefVazio);
         EXPECT_EQ(n.Ide.NFref[2].RefECF.nECF, QStringLiteral("012"));
         EXPECT_EQ(n.Ide.NFref[3].RefNFP.modelo, QStringLiteral("0"));
     }},
    {"PagamentoAntecipadoSemAparar", "4.00",
     "<ide><gPagAntecipado><refNFe>1</refNFe><refNFe> 2 </refNFe><refNFe>3</refNFe></gPagAntecipado></ide>",
     [](const TNFe& n) {
         // Each refNFe appends one entry, and its text is not trimmed, so " 2 " keeps its spaces.
         ASSERT_EQ(n.Ide.gPagAntecipado.Count(), 3);
         EXPECT_EQ(n.Ide.gPagAntecipado[1].refNFe, QStringLiteral(" 2 "));
     }},
    {"CompraGovernamental", "4.00",
     "<ide><gCompraGov><tpEnteGov>2</tpEnteGov><pRedutor>12.3456789</pRedutor><tpOperGov>1</tpOperGov>"
     "</gCompraGov></ide>",
     [](const TNFe& n) {
         // pRedutor is read as a double with all seven decimals. The two type codes are checked as
         // the enum members with values 2 and 1.
         EXPECT_EQ(n.Ide.gCompraGov.tpEnteGov, static_cast<TtpEnteGov>(2));
         EXPECT_EQ(n.Ide.gCompraGov.pRedutor, 12.3456789);
         EXPECT_EQ(n.Ide.gCompraGov.tpOperGov, static_cast<TtpOperGov>(1));
     }},
    {"EnteGovernamentalDesconhecido", "4.00", "<ide><gCompraGov><tpEnteGov>9</tpEnteGov></gCompraGov></ide>",
     nullptr, u"fiscal: Valor string inválido para TtpEnteGov: 9"},
    {"AutXMLAcrescenta", "4.00", "<autXML><CNPJ>1</CNPJ></autXML><autXML><CPF>2</CPF></autXML>",
     [](const TNFe& n) {
         // Each autXML element appends an entry. A CPF fills the same CNPJCPF field that a CNPJ
         // does.
         ASSERT_EQ(n.autXML.Count(), 2);
         EXPECT_EQ(n.autXML[1].CNPJCPF, QStringLiteral("2"));
     }},
    {"Avulsa", "4.00",
     "<avulsa><CNPJ>7</CNPJ><dEmi>2024-01-19</dEmi><vDAR>150.755</vDAR><dPag>2024-01-20</dPag></avulsa>",
     [](const TNFe& n) {
         // Both avulsa dates read at midnight, and vDAR of 150.755 is compared after going through
         // the same Currency parse.
         EXPECT_EQ(n.Avulsa.CNPJ, QStringLiteral("7"));
         EXPECT_EQ(n.Avulsa.dEmi, Data(2024, 1, 19));
         EXPECT_EQ(n.Avulsa.vDAR, Valor("150.755"));
         EXPECT_EQ(n.Avulsa.dPag, Data(2024, 1, 20));
     }},
    {"GuiaDeTransito", "4.00",
     "<agropecuario><defensivo><nReceituario>R1</nReceituario><CPFRespTec>1</CPFRespTec></defensivo>"
     "<guiaTransito><UFGuia>MT</UFGuia><tpGuia>2</tpGuia><nGuia>000123</nGuia></guiaTransito></agropecuario>",
     [](const TNFe& n) {
         // The guide number "000123" comes back as "123", so it goes through a number and loses
         // its zeros. tpGuia 2 maps to tpgTTA, and the one defensivo gives one list entry.
         EXPECT_EQ(n.agropecuario.guiaTransito.nGuia, QStringLiteral("123"));
         EXPECT_EQ(n.agropecuario.guiaTransito.tpGuia, TtpGuia::tpgTTA);
         EXPECT_EQ(n.agropecuario.defensivo.Count(), 1);
     }},
    {"GuiaSemNumero", "4.00", "<agropecuario><guiaTransito><UFGuia>MT</UFGuia></guiaTransito></agropecuario>",
     [](const TNFe& n) {
         // With no nGuia the number reads as "0", and with no tpGuia the type is tpgNenhum.
         EXPECT_EQ(n.agropecuario.guiaTransito.nGuia, QStringLiteral("0"));
         EXPECT_EQ(n.agropecuario.guiaTransito.tpGuia, TtpGuia::tpgNenhum);
     }},
    {"TipoDeGuiaDesconhecido", "4.00", "<agropecuario><guiaTransito><tpGuia>8</tpGuia></guiaTransito></agropecuario>",
     nullptr, u"fiscal: Valor string inválido para TtpGuia: 8"},
};

// Items and product groups.
class GruposItens : public testing::TestWithParam<CasoGrupo>
{
};

// Rows for det: item numbering, the product subgroups, the lists under prod, and the per-item
// extras outside prod.
const CasoGrupo CasosItens[] = {
    {"NumeroDoItemEhAPosicao", "4.00",
     "<det nItem=\"7\"><prod><cProd>A</cProd></prod></det><det nItem=\"7\"/><det nItem=\"1\"><prod/></det>",
     [](const TNFe& n) {
         // The nItem attribute is ignored. Items are numbered 1, 2, 3 by their position, so the
         // duplicate 7s and the 1 change nothing, and an empty det still adds an item.
         ASSERT_EQ(n.Det.Count(), 3);
         EXPECT_EQ(n.Det[0].Prod.nItem, 1);
         EXPECT_EQ(n.Det[1].Prod.nItem, 2);
         EXPECT_EQ(n.Det[2].Prod.nItem, 3);
         EXPECT_EQ(n.Det[0].Prod.cProd, QStringLiteral("A"));
     }},
    {"Versao310SemEscalaNemBeneficio", "3.10",
     "<det><prod><indEscala>N</indEscala><cBenef>PR1</cBenef><CNPJFab>9</CNPJFab><gCred><cCredPresumido>X"
     "</cCredPresumido></gCred></prod></det>",
     [](const TNFe& n) {
         // Under 3.10, indEscala, cBenef, CNPJFab and gCred are all skipped, so they keep their
         // empty or none values.
         EXPECT_EQ(n.Det[0].Prod.indEscala, TnfIndEscala::ieNenhum);
         EXPECT_EQ(n.Det[0].Prod.cBenef, QString());
         EXPECT_EQ(n.Det[0].Prod.CNPJFab, QString());
         EXPECT_EQ(n.Det[0].Prod.CredPresumido.Count(), 0);
     }},
    {"Versao400ComEscalaEBeneficio", "4.00",
     "<det><prod><indEscala>N</indEscala><cBenef>PR1</cBenef><gCred><cCredPresumido>X</cCredPresumido>"
     "<pCredPresumido>2.5</pCredPresumido><vCredPresumido>1.23456</vCredPresumido></gCred></prod></det>",
     [](const TNFe& n) {
         // Under 4.00, indEscala "N" maps to ieNaoRelevante and gCred adds one entry.
         // vCredPresumido is a double, so 1.23456 keeps all five decimals.
         EXPECT_EQ(n.Det[0].Prod.indEscala, TnfIndEscala::ieNaoRelevante);
         EXPECT_EQ(n.Det[0].Prod.cBenef, QStringLiteral("PR1"));
         ASSERT_EQ(n.Det[0].Prod.CredPresumido.Count(), 1);
         EXPECT_EQ(n.Det[0].Prod.CredPresumido[0].vCredPresumido, 1.23456);
     }},
    {"ValorUnitarioComTodasAsCasas", "4.00",
     "<det><prod><qCom>1.00005</qCom><vUnCom>12.3456789012</vUnCom><vUnTrib>0.0000000001</vUnTrib>"
     "<vProd>1.005</vProd></prod></det>",
     [](const TNFe& n) {
         // The unit values are doubles and keep every decimal, down to 1e-10. The quantity is a
         // Currency and is rounded to four places, as the message below shows.
         EXPECT_EQ(n.Det[0].Prod.vUnCom, 12.3456789012);
         EXPECT_EQ(n.Det[0].Prod.vUnTrib, 1e-10);
         EXPECT_EQ(n.Det[0].Prod.qCom, Valor("1.0000")) << "NBR 5891: exactly 5 after 1.0000 keeps the even 0";
         EXPECT_EQ(n.Det[0].Prod.vProd, Valor("1.005"));
     }},
    {"DeclaracaoDeImportacao", "4.00",
     "<det><prod><DI><nDI>1</nDI><dDI>2024-01-05</dDI><tpViaTransp>01</tpViaTransp><tpIntermedio>2</tpIntermedio>"
     "<CPF>11144477735</CPF><adi><nAdicao>1</nAdicao><nSeqAdic>3</nSeqAdic></adi><adi><nAdicao>2</nAdicao></adi>"
     "</DI></prod></det>",
     [](const TNFe& n) {
         // The DI's CPF is stored in its CNPJ field. tpViaTransp 01 maps to tvMaritima,
         // tpIntermedio 2 ends as the enum member with value 1, dDI fills dDi, nSeqAdic fills
         // nSeqAdi, and each adi appends one entry.
         const TDICollectionItem& di = n.Det[0].Prod.DI[0];
         EXPECT_EQ(di.tpViaTransp, TnfTipoViaTransp::tvMaritima);
         EXPECT_EQ(di.tpIntermedio, static_cast<TnfTipoIntermedio>(1));
         EXPECT_EQ(di.CNPJ, QStringLiteral("11144477735"));
         EXPECT_EQ(di.dDi, Data(2024, 1, 5));
         ASSERT_EQ(di.adi.Count(), 2);
         EXPECT_EQ(di.adi[0].nSeqAdi, 3);
     }},
    {"CombustivelComICMSCons", "4.00",
     "<det><prod><comb><cProdANP>210203001</cProdANP><pMixGN>12.5</pMixGN><UFCons>PR</UFCons><UFcons>RJ</UFcons>"
     "<ICMSCons><vBCICMSSTCons>1</vBCICMSSTCons><UFCons>SP</UFCons></ICMSCons><origComb><cUFOrig>35</cUFOrig>"
     "</origComb><origComb><cUFOrig>41</cUFOrig></origComb></comb></prod></det>",
     [](const TNFe& n) {
         // The upper-case UFCons directly under comb fills comb.UFcons. The UFCons inside ICMSCons
         // fills ICMSCons.UFcons, and each origComb appends one entry.
         const TComb& comb = n.Det[0].Prod.comb;
         EXPECT_EQ(comb.pMixGN, Valor("12.5"));
         EXPECT_EQ(comb.UFcons, QStringLiteral("PR"));
         EXPECT_EQ(comb.ICMSCons.UFcons, QStringLiteral("SP"));
         EXPECT_EQ(comb.origComb.Count(), 2);
     }},
    {"CombustivelSemICMSCons", "4.00",
     "<det><prod><comb><qMixGN>7</qMixGN><UFCons>PR</UFCons><UFcons>RJ</UFcons></comb></prod></det>",
     [](const TNFe& n) {
         // With ICMSCons absent, ICMSCons.UFcons takes the lower-case UFcons found under comb,
         // which is RJ here, not the upper-case PR.
         const TComb& comb = n.Det[0].Prod.comb;
         EXPECT_EQ(comb.pMixGN, Valor("7")) << "qMixGN is read when pMixGN is absent";
         EXPECT_EQ(comb.ICMSCons.UFcons, QStringLiteral("RJ")) << "the lower-case UFcons under comb";
     }},
    {"CombustivelSemNenhumUFcons", "4.00", "<det><prod><comb><UFCons>PR</UFCons></comb></prod></det>",
     [](const TNFe& n) { EXPECT_EQ(n.Det[0].Prod.comb.ICMSCons.UFcons, QString()); }},
    {"ObservacaoSemXCampo", "4.00",
     "<det><obsItem><obsCont><xTexto>GARANTIA</xTexto></obsCont><obsFisco xCampo=\"F\"><xTexto>T</xTexto></obsFisco>"
     "</obsItem></det>",
     [](const TNFe& n) {
         // An observation without the xCampo attribute reads an empty xCampo but keeps its text.
         // The attribute on obsFisco is read.
         EXPECT_EQ(n.Det[0].obsCont.xCampo, QString());
         EXPECT_EQ(n.Det[0].obsCont.xTexto, QStringLiteral("GARANTIA"));
         EXPECT_EQ(n.Det[0].obsFisco.xCampo, QStringLiteral("F"));
     }},
    {"DevolucaoAusenteOuPresente", "4.00",
     "<det/><det><impostoDevol><pDevol>50</pDevol><IPI><vIPIDevol>2.5</vIPIDevol></IPI></impostoDevol>"
     "<vItem>9.99</vItem><infAdProd> NOTA </infAdProd></det>",
     [](const TNFe& n) {
         // A det without impostoDevol leaves pDevol and vIPIDevol as empty Currency values. In the
         // second det the devolution values are read, and infAdProd is trimmed from " NOTA " to
         // "NOTA".
         EXPECT_EQ(n.Det[0].pDevol, Currency());
         EXPECT_EQ(n.Det[0].vIPIDevol, Currency());
         EXPECT_EQ(n.Det[1].pDevol, Valor("50"));
         EXPECT_EQ(n.Det[1].vIPIDevol, Valor("2.5"));
         EXPECT_EQ(n.Det[1].vItem, Valor("9.99"));
         EXPECT_EQ(n.Det[1].infAdProd, QStringLiteral("NOTA"));
     }},
    {"ListasDoProduto", "4.00",
     "<det><prod><NVE>AA0001</NVE><NVE>BB0002</NVE><rastro><nLote>L1</nLote><qLote>1.2345</qLote>"
     "<dVal>2030-01-01</dVal></rastro><med><cProdANVISA>1</cProdANVISA><vPMC>6.99</vPMC></med>"
     "<arma><tpArma>1</tpArma><nSerie>S</nSerie></arma><detExport><nDraw>1</nDraw><exportInd><nRE>2</nRE>"
     "<qExport>1.5</qExport></exportInd></detExport><veicProd><tpOp>1</tpOp><anoMod>2026</anoMod><pesoL>1100.0000"
     "</pesoL></veicProd></prod></det>",
     [](const TNFe& n) {
         // Each repeated tag under prod appends one list entry: two NVE, and one each of rastro,
         // med, arma and detExport.
         const TProd& p = n.Det[0].Prod;
         ASSERT_EQ(p.NVE.Count(), 2);
         EXPECT_EQ(p.NVE[1].NVE, QStringLiteral("BB0002"));
         EXPECT_EQ(p.rastro[0].qLote, Valor("1.2345"));
         EXPECT_EQ(p.rastro[0].dVal, Data(2030, 1, 1));
         EXPECT_EQ(p.med[0].vPMC, Valor("6.99"));
         EXPECT_EQ(p.arma[0].tpArma, static_cast<TnfTipoArma>(1));
         EXPECT_EQ(p.detExport[0].qExport, Valor("1.5"));
         // anoMod is an integer, while the vehicle weight is kept as written, trailing zeros
         // included.
         EXPECT_EQ(p.veicProd.anoMod, 2026);
         EXPECT_EQ(p.veicProd.pesoL, QStringLiteral("1100.0000")) << "vehicle weights are texts";
     }},
    {"CreditoPresumidoZFMDesconhecido", "4.00", "<det><prod><tpCredPresIBSZFM>9</tpCredPresIBSZFM></prod></det>",
     nullptr, u"fiscal: Valor string inválido para TTpCredPresIBSZFM: 9"},
    {"DataDeLoteImpossivel", "4.00", "<det><prod><rastro><dFab>2024-02-30</dFab></rastro></prod></det>", nullptr,
     u"conversao: '2024-02-30' is not a valid date and time"},
};

// Item taxes.
class GruposImpostos : public testing::TestWithParam<CasoGrupo>
{
};

// Wraps tax content in one det, after an ide that carries only tpNF. tpNF defaults to "1" and
// matters only for the IPI rows, where it picks the CST given to an IPI with no subgroup.
QByteArray Imposto(const QByteArray& conteudo, const QByteArray& tpNF = "1")
{
    return "<ide><tpNF>" + tpNF + "</tpNF></ide><det><imposto>" + conteudo + "</imposto></det>";
}

// Rows for the imposto groups: the ICMS variants and which CST they set, IPI, PIS, COFINS, ISSQN
// and the ST groups.
const CasoGrupo CasosImpostos[] = {
    {"ICMS00", "4.00",
     Imposto("<vTotTrib>1.5</vTotTrib><ICMS><ICMS00><orig>2</orig><CST>00</CST><modBC>3</modBC><vBC>100</vBC>"
             "<pICMS>18</pICMS><vICMS>18</vICMS></ICMS00></ICMS>"),
     [](const TNFe& n) {
         // ICMS00 maps orig 2 and modBC 3 to their enum members. Because a CST is read, CSOSN
         // stays csosnVazio, and the ST base not present stays empty.
         const TICMS& icms = n.Det[0].Imposto.ICMS;
         EXPECT_EQ(n.Det[0].Imposto.vTotTrib, Valor("1.5"));
         EXPECT_EQ(icms.orig, TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil);
         EXPECT_EQ(icms.CST, TCSTIcms::cst00);
         EXPECT_EQ(icms.CSOSN, TCSOSNIcms::csosnVazio);
         EXPECT_EQ(icms.modBC, TnfDeterminacaoBaseIcms::dbiValorOperacao);
         EXPECT_EQ(icms.vICMS, Valor("18"));
         EXPECT_EQ(icms.vBCST, Currency());
         EXPECT_EQ(static_cast<int>(icms.modBCST), 255) << "empty modBCST is the 'not informed' sentinel";
         // The absent motDesICMS shows the same 255 value as modBCST.
         EXPECT_EQ(static_cast<int>(icms.motDesICMS), 255);
     }},
    {"ICMSSN102", "4.00", Imposto("<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"),
     [](const TNFe& n) {
         // A Simples group fills CSOSN and leaves CST as cstVazio, the reverse of ICMS00.
         EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn102);
         EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cstVazio);
     }},
    {"PartilhaCST10", "4.00", Imposto("<ICMS><ICMSPart><CST>10</CST><UFST>SP</UFST></ICMSPart></ICMS>"),
     [](const TNFe& n) {
         // CST 10 inside ICMSPart becomes cstPart10, not cst10. The group's name decides which
         // member a CST code maps to.
         EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cstPart10);
         EXPECT_EQ(n.Det[0].Imposto.ICMS.UFST, QStringLiteral("SP"));
     }},
    {"PartilhaCST90", "4.00", Imposto("<ICMS><ICMSPart><CST>90</CST></ICMSPart></ICMS>"),
     [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cstPart90); }},
    {"RepasseCST41", "4.00", Imposto("<ICMS><ICMSST><CST>41</CST><vBCSTDest>5</vBCSTDest></ICMSST></ICMS>"),
     [](const TNFe& n) {
         // Inside ICMSST, CST 41 becomes cstRep41, while the same 41 inside ICMS40 gives plain
         // cst41.
         EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cstRep41);
         EXPECT_EQ(n.Det[0].Imposto.ICMS.vBCSTDest, Valor("5"));
     }},
    {"RepasseCST60", "4.00", Imposto("<ICMS><ICMSST><CST>60</CST></ICMSST></ICMS>"),
     [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cstRep60); }},
    {"ICMS40ComCST41", "4.00", Imposto("<ICMS><ICMS40><CST>41</CST></ICMS40></ICMS>"),
     [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cst41); }},
    {"VariosGruposOUltimoVence", "4.00",
     Imposto("<ICMS><ICMS90><CST>90</CST><vBC>7</vBC></ICMS90><ICMS00><CST>00</CST><vICMS>3</vICMS></ICMS00></ICMS>"),
     [](const TNFe& n) {
         // ICMS00 follows ICMS90 in the text, but the result is all ICMS90: CST 90, vBC 7, and no
         // trace of ICMS00's vICMS of 3.
         EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cst90);
         EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMS, Currency()) << "ICMS90 comes later in the search and overwrites";
         EXPECT_EQ(n.Det[0].Imposto.ICMS.vBC, Valor("7"));
     }},
    {"CSTForaDaTabela", "4.00", Imposto("<ICMS><ICMS00><CST>01</CST></ICMS00><ICMSXX><CST>20</CST></ICMSXX></ICMS>"),
     [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cstVazio); }},
    {"ReducaoAdRemZero", "4.00",
     Imposto("<ICMS><ICMS15><CST>15</CST><pRedAdRem>0</pRedAdRem><motRedAdRem>9</motRedAdRem></ICMS15></ICMS>"),
     [](const TNFe& n) {
         // With pRedAdRem 0, motRedAdRem 9 comes out as motTranspColetivo. The next row sends the
         // same code 9 with pRedAdRem 10 and gets motOutros.
         EXPECT_EQ(n.Det[0].Imposto.ICMS.motRedAdRem, TmotRedAdRem::motTranspColetivo);
     }},
    {"ReducaoAdRemDez", "4.00",
     Imposto("<ICMS><ICMS15><CST>15</CST><pRedAdRem>10</pRedAdRem><motRedAdRem>9</motRedAdRem>"
             "<indDeduzDeson>1</indDeduzDeson></ICMS15></ICMS>"),
     [](const TNFe& n) {
         // indDeduzDeson 1 maps to tieSim.
         EXPECT_EQ(n.Det[0].Imposto.ICMS.motRedAdRem, TmotRedAdRem::motOutros);
         EXPECT_EQ(n.Det[0].Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieSim);
     }},
    {"IPINaoTributado", "4.00", Imposto("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"),
     [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.IPI.CST, TnfCstIpi::ipi53); }},
    {"IPISoEnquadramentoEntrada", "4.00", Imposto("<IPI><cEnq>999</cEnq><qSelo>2</qSelo></IPI>", "0"),
     [](const TNFe& n) {
         // An IPI with cEnq but no subgroup takes its CST from tpNF: with tpNF 0 it is ipi53, and
         // the next row with tpNF 1 gets ipi03. qSelo is still read as an integer.
         EXPECT_EQ(n.Det[0].Imposto.IPI.CST, TnfCstIpi::ipi53);
         EXPECT_EQ(n.Det[0].Imposto.IPI.qSelo, 2);
     }},
    {"IPISoEnquadramentoSaida", "4.00", Imposto("<IPI><cEnq>999</cEnq></IPI>", "1"),
     [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.IPI.CST, TnfCstIpi::ipi03); }},
    {"PISAliquota", "4.00",
     Imposto("<PIS><PISAliq><CST>01</CST><vBC>100</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq></PIS>"
             "<COFINS><COFINSQtde><CST>03</CST><qBCProd>2</qBCProd><vAliqProd>1.5</vAliqProd></COFINSQtde></COFINS>"),
     [](const TNFe& n) {
         // Each PIS or COFINS subgroup fills its own fields: the rate fields for PISAliq, the
         // quantity fields for COFINSQtde.
         EXPECT_EQ(n.Det[0].Imposto.PIS.CST, TCSTPis::pis01);
         EXPECT_EQ(n.Det[0].Imposto.PIS.pPIS, Valor("1.65"));
         EXPECT_EQ(n.Det[0].Imposto.COFINS.CST, TCSTCofins::cof03);
         EXPECT_EQ(n.Det[0].Imposto.COFINS.qBCProd, Valor("2"));
     }},
    {"PISNaoTributadoSoMudaOCST", "4.00", Imposto("<PIS><PISNT><CST>07</CST><vPIS>9</vPIS></PISNT></PIS>"),
     [](const TNFe& n) {
         // PISNT sets only the CST, so its vPIS of 9 is not read.
         EXPECT_EQ(n.Det[0].Imposto.PIS.CST, TCSTPis::pis07);
         EXPECT_EQ(n.Det[0].Imposto.PIS.vPIS, Currency());
     }},
    {"ISSQNSemIncentivo", "4.00",
     Imposto("<ISSQN><vBC>300</vBC><cMunFG>4106902</cMunFG><cListServ>14.06</cListServ><indISS>1</indISS></ISSQN>"),
     [](const TNFe& n) {
         // With no indIncentivo tag, the result is iiSim. cMunFG is an integer, and cListServ
         // keeps its dotted text.
         const TISSQN& iss = n.Det[0].Imposto.ISSQN;
         EXPECT_EQ(iss.indIncentivo, TindIncentivo::iiSim);
         EXPECT_EQ(iss.cMunFG, 4106902);
         EXPECT_EQ(iss.cListServ, QStringLiteral("14.06"));
         EXPECT_EQ(iss.indISSRet, TnfindISSRet::iirSim) << "indISSRet is not read";
     }},
    {"STDePISECOFINS", "4.00",
     Imposto("<PISST><vBC>10</vBC><pPIS>0.65</pPIS><indSomaPISST>1</indSomaPISST></PISST>"
             "<COFINSST><vBC>10</vBC><indSomaCOFINSST>0</indSomaCOFINSST></COFINSST><II><vBC>5</vBC></II>"),
     [](const TNFe& n) {
         // The XML vBC and pPIS fill the vBc and pPis fields. indSoma 1 maps to the composes
         // member and 0 to the does-not-compose member, and II is read on its own.
         EXPECT_EQ(n.Det[0].Imposto.PISST.vBc, Valor("10"));
         EXPECT_EQ(n.Det[0].Imposto.PISST.pPis, Valor("0.65"));
         EXPECT_EQ(n.Det[0].Imposto.PISST.indSomaPISST, TIndSomaPISST::ispPISSTCompoe);
         EXPECT_EQ(n.Det[0].Imposto.COFINSST.indSomaCOFINSST, TIndSomaCOFINSST::iscCOFINSSTNaoCompoe);
         EXPECT_EQ(n.Det[0].Imposto.II.vBc, Valor("5"));
     }},
};

// Totals, transport, billing, payment and closing groups.
class GruposTotais : public testing::TestWithParam<CasoGrupo>
{
};

// Payments in the 3.10 shape, with tPag and vPag directly in each pag and no detPag.
const QByteArray DoisPagamentos310 = "<pag><tPag>01</tPag><vPag>5</vPag></pag><pag><tPag>03</tPag><vPag>6</vPag></pag>";

const CasoGrupo CasosTotais[] = {
    {"PagamentosVersao400", "4.00",
     "<pag><detPag><indPag>1</indPag><tPag>15</tPag><vPag>10</vPag></detPag><detPag><tPag>03</tPag><vPag>5</vPag>"
     "<card><tpIntegra>2</tpIntegra><tBand>02</tBand><cAut>A1</cAut></card></detPag><vTroco>5.00</vTroco></pag>",
     [](const TNFe& n) {
         // Under 4.00 each detPag adds one entry, and vTroco sits on the list itself. A detPag
         // without indPag gets ipNenhum, and tpIntegra 2 maps to tiPagNaoIntegrado.
         ASSERT_EQ(n.pag.Count(), 2);
         EXPECT_EQ(n.pag.vTroco, Valor("5"));
         EXPECT_EQ(n.pag[0].indPag, TnfIndicadorPagamento::ipPrazo);
         EXPECT_EQ(n.pag[1].indPag, TnfIndicadorPagamento::ipNenhum);
         EXPECT_EQ(n.pag[1].tpIntegra, TtpIntegra::tiPagNaoIntegrado);
         EXPECT_EQ(n.pag[1].cAut, QStringLiteral("A1"));
     }},
    {"PagamentosVersao310", "3.10", DoisPagamentos310 + "<pag><vTroco>9</vTroco></pag>",
     [](const TNFe& n) {
         // Under 3.10 every pag element becomes an entry, including the one that holds only
         // vTroco, and vTroco itself is not read. The 2.00 row with the same two payments reads
         // none at all.
         EXPECT_EQ(n.pag.Count(), 3);
         EXPECT_EQ(n.pag[1].tPag, TnfFormaPagamento::fpCartaoCredito);
         EXPECT_EQ(n.pag.vTroco, Currency());
     }},
    {"PagamentosVersao200", "2.00", DoisPagamentos310, [](const TNFe& n) { EXPECT_EQ(n.pag.Count(), 0); }},
    {"IndPagDoPagamentoDesconhecido", "4.00", "<pag><detPag><indPag>9</indPag></detPag></pag>", nullptr,
     u"fiscal: Valor string inválido para TnfIndicadorPagamento: 9"},
    {"CobrancaComTresDuplicatas", "4.00",
     "<cobr><fat><nFat>1</nFat><vLiq>30</vLiq></fat><dup><nDup>001</nDup><dVenc>2024-04-01</dVenc><vDup>10</vDup></dup>"
     "<dup><nDup>002</nDup></dup><dup><nDup>003</nDup></dup></cobr>",
     [](const TNFe& n) {
         // Each dup appends one entry even when it holds only nDup. nDup is text, so "003" keeps
         // its zeros, and fat is read alongside the duplicates.
         ASSERT_EQ(n.Cobr.Dup.Count(), 3);
         EXPECT_EQ(n.Cobr.Dup[0].dVenc, Data(2024, 4, 1));
         EXPECT_EQ(n.Cobr.Dup[2].nDup, QStringLiteral("003"));
         EXPECT_EQ(n.Cobr.Fat.vLiq, Valor("30"));
     }},
    {"SemCobranca", "4.00", "<total/>", [](const TNFe& n) { EXPECT_EQ(n.Cobr.Dup.Count(), 0); }},
    {"VolumeComDoisLacres", "4.00",
     "<transp><modFrete>1</modFrete><reboque><placa>A</placa></reboque><vol><qVol>3</qVol><pesoB>1.2345</pesoB>"
     "<lacres><nLacre>L1</nLacre></lacres><lacres><nLacre>L2</nLacre></lacres></vol></transp>",
     [](const TNFe& n) {
         // One vol with its two lacres and one reboque entry. pesoB keeps four decimals, and
         // modFrete 1 maps to mfContaDestinatario.
         ASSERT_EQ(n.Transp.Vol.Count(), 1);
         EXPECT_EQ(n.Transp.Vol[0].Lacres.Count(), 2);
         EXPECT_EQ(n.Transp.Vol[0].pesoB, Valor("1.2345"));
         EXPECT_EQ(n.Transp.Reboque.Count(), 1);
         EXPECT_EQ(n.Transp.modFrete, TnfModalidadeFrete::mfContaDestinatario);
     }},
    {"ISSQNtotSemRegime", "4.00", "<total><ISSQNtot><vServ>1</vServ><dCompet>2024-03-05</dCompet></ISSQNtot></total>",
     [](const TNFe& n) {
         // With no cRegTrib, the regime is RTISSNenhum, and under 4.00 dCompet is read.
         EXPECT_EQ(n.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSNenhum);
         EXPECT_EQ(n.Total.ISSQNtot.dCompet, Data(2024, 3, 5));
     }},
    {"ISSQNtotVersao200", "2.00",
     "<total><ISSQNtot><vServ>1</vServ><vCOFINS>5</vCOFINS><dCompet>2024-03-05</dCompet><vISSRet>2</vISSRet>"
     "<cRegTrib>1</cRegTrib></ISSQNtot></total>",
     [](const TNFe& n) {
         // Under 2.00 vCOFINS and cRegTrib 1 are read, while dCompet and vISSRet stay empty.
         EXPECT_EQ(n.Total.ISSQNtot.vCOFINS, Valor("5"));
         EXPECT_EQ(n.Total.ISSQNtot.dCompet, TDateTime());
         EXPECT_EQ(n.Total.ISSQNtot.vISSRet, Currency());
         EXPECT_EQ(n.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSMicroempresaMunicipal);
     }},
    {"TotalSemVNFTot", "4.00", "<total><ICMSTot><vNF>12.34</vNF><qBCMono>1.5</qBCMono></ICMSTot></total>",
     [](const TNFe& n) {
         // With no vNFTot tag, the double stays 0.0. The next row shows 12.345 read with all three
         // decimals, while the ICMSTot amounts are Currency values.
         EXPECT_EQ(n.Total.vNFTot, 0.0);
         EXPECT_EQ(n.Total.ICMSTot.vNF, Valor("12.34"));
         EXPECT_EQ(n.Total.ICMSTot.qBCMono, Valor("1.5"));
     }},
    {"TotalComVNFTot", "4.00", "<total><vNFTot>12.345</vNFTot></total>",
     [](const TNFe& n) { EXPECT_EQ(n.Total.vNFTot, 12.345); }},
    {"ObservacoesEProcessos", "4.00",
     "<infAdic><infCpl>C</infCpl><obsCont><xTexto>SEM CAMPO</xTexto></obsCont><obsCont xCampo=\"P\"><xTexto>1"
     "</xTexto></obsCont><procRef><nProc>1</nProc><indProc>1</indProc></procRef></infAdic>",
     [](const TNFe& n) {
         // An obsCont without the xCampo attribute still appends an entry with empty xCampo. A
         // procRef without tpAto gets taNenhum.
         ASSERT_EQ(n.InfAdic.obsCont.Count(), 2);
         EXPECT_EQ(n.InfAdic.obsCont[0].xCampo, QString());
         EXPECT_EQ(n.InfAdic.obsCont[0].xTexto, QStringLiteral("SEM CAMPO"));
         EXPECT_EQ(n.InfAdic.procRef[0].tpAto, TtpAto::taNenhum);
     }},
    {"CanaSemDia", "4.00",
     "<cana><safra>2024</safra><forDia><qtde>1.23456</qtde></forDia><forDia dia=\" 2 \"><qtde>2</qtde></forDia>"
     "<qTotMes>3.1234567891</qTotMes></cana>",
     [](const TNFe& n) {
         // A forDia without the dia attribute gets 0, and " 2 " is trimmed and parsed to 2. qtde
         // is a four-place Currency, so 1.23456 rounds up to 1.2346 because the fifth digit is 6,
         // while qTotMes is a double and keeps all ten decimals.
         ASSERT_EQ(n.cana.fordia.Count(), 2);
         EXPECT_EQ(n.cana.fordia[0].dia, 0);
         EXPECT_EQ(n.cana.fordia[0].qtde, Valor("1.2346"));
         EXPECT_EQ(n.cana.fordia[1].dia, 2);
         EXPECT_EQ(n.cana.qTotMes, 3.1234567891);
     }},
    {"CanaDiaQueNaoEhInteiro", "4.00", "<cana><forDia dia=\"1.5\"/></cana>", nullptr,
     u"conversao: '1.5' is not a valid integer value"},
    {"GruposDeFechamento", "4.00",
     "<infIntermed><CNPJ>1</CNPJ><idCadIntTran>LOJA</idCadIntTran></infIntermed><exporta><UFSaidaPais>PR"
     "</UFSaidaPais><UFEmbarq>SC</UFEmbarq></exporta><compra><xPed>P</xPed></compra><infRespTec><idCSRT>01"
     "</idCSRT><hashCSRT> aWq= </hashCSRT></infRespTec>",
     [](const TNFe& n) {
         // UFEmbarq fills the UFembarq field, idCSRT "01" is read as the integer 1, and hashCSRT
         // is trimmed of its surrounding spaces.
         EXPECT_EQ(n.infIntermed.idCadIntTran, QStringLiteral("LOJA"));
         EXPECT_EQ(n.exporta.UFSaidaPais, QStringLiteral("PR"));
         EXPECT_EQ(n.exporta.UFembarq, QStringLiteral("SC"));
         EXPECT_EQ(n.compra.xPed, QStringLiteral("P"));
         EXPECT_EQ(n.infRespTec.idCSRT, 1);
         EXPECT_EQ(n.infRespTec.hashCSRT, QStringLiteral("aWq="));
     }},
};

// Tax-reform groups.
class GruposReforma : public testing::TestWithParam<CasoGrupo>
{
};

// Places content inside a single item's IBSCBS. No ide is added, unlike the Imposto helper.
QByteArray IBSCBS(const QByteArray& conteudo)
{
    return "<det><imposto><IBSCBS>" + conteudo + "</IBSCBS></imposto></det>";
}

const CasoGrupo CasosReforma[] = {
    {"ItemSemIBSCBS", "4.00", "<det><imposto/></det>",
     [](const TNFe& n) {
         // An item with no IBSCBS keeps CST cstNenhum and a zero base.
         EXPECT_EQ(n.Det[0].Imposto.IBSCBS.CST, TCSTIBSCBS::cstNenhum);
         EXPECT_EQ(n.Det[0].Imposto.IBSCBS.gIBSCBS.vBC, 0.0);
     }},
    {"CST620ComOsDoisGrupos", "4.00",
     IBSCBS("<CST>620</CST><gIBSCBS><vBC>10</vBC><gIBSUF><pIBSUF>0.1</pIBSUF><gDif><pDif>5</pDif></gDif>"
            "</gIBSUF><vIBS>10.123456</vIBS></gIBSCBS><gIBSCBSMono><gMonoPadrao><qBCMono>3</qBCMono></gMonoPadrao>"
            "<vTotIBSMonoItem>1.5</vTotIBSMonoItem></gIBSCBSMono>"),
     [](const TNFe& n) {
         // CST 620 with both gIBSCBS and gIBSCBSMono fills both. Each amount is a double, so vIBS
         // keeps its six decimals.
         const TIBSCBS& g = n.Det[0].Imposto.IBSCBS;
         EXPECT_EQ(g.CST, TCSTIBSCBS::cst620);
         EXPECT_EQ(g.gIBSCBS.vIBS, 10.123456);
         EXPECT_EQ(g.gIBSCBS.gIBSUF.gDif.pDif, 5.0);
         EXPECT_EQ(g.gIBSCBSMono.gMonoPadrao.qBCMono, 3.0);
         EXPECT_EQ(g.gIBSCBSMono.vTotIBSMonoItem, 1.5);
     }},
    {"SemCST", "4.00", IBSCBS("<cClassTrib>000001</cClassTrib><indDoacao>2</indDoacao>"),
     [](const TNFe& n) {
         // Without a CST tag the CST stays cstNenhum, and indDoacao 2 ends as tieNenhum. Contrast
         // CSTZero, where an explicit CST of 0 raises an error.
         EXPECT_EQ(n.Det[0].Imposto.IBSCBS.CST, TCSTIBSCBS::cstNenhum);
         EXPECT_EQ(n.Det[0].Imposto.IBSCBS.indDoacao, TIndicadorEx::tieNenhum);
     }},
    {"CSTZero", "4.00", IBSCBS("<CST>0</CST>"), nullptr, u"fiscal: Valor string inválido para TCSTIBSCBS: 0"},
    {"CSTRegularDesconhecido", "4.00", IBSCBS("<gIBSCBS><gTribRegular><CSTReg>9</CSTReg></gTribRegular></gIBSCBS>"),
     nullptr, u"fiscal: Valor string inválido para TCSTIBSCBS: 9"},
    {"AjusteDeCompetencia", "4.00", IBSCBS("<gAjusteCompet><competApur>2026-03</competApur><vIBS>1</vIBS></gAjusteCompet>"),
     [](const TNFe& n) {
         // competApur "2026-03" gets "-01" appended and reads as 2026-03-01. The next two rows
         // show the same step failing: an absent value gives "-01", and a full date gives
         // "2026-03-05-01".
         EXPECT_EQ(n.Det[0].Imposto.IBSCBS.gAjusteCompet.competApur, Data(2026, 3, 1));
         EXPECT_EQ(n.Det[0].Imposto.IBSCBS.gAjusteCompet.vIBS, 1.0);
     }},
    {"AjusteSemCompetencia", "4.00", IBSCBS("<gAjusteCompet><vIBS>1</vIBS></gAjusteCompet>"), nullptr,
     u"conversao: '-01' is not a valid date and time"},
    {"CompetenciaComDia", "4.00", IBSCBS("<gCredPresIBSZFM><competApur>2026-03-05</competApur></gCredPresIBSZFM>"),
     nullptr, u"conversao: '2026-03-05-01' is not a valid date and time"},
    {"CreditoPresumidoSoCondicaoSuspensiva", "4.00",
     IBSCBS("<gCredPresOper><vBCCredPres>100</vBCCredPres><cCredPres>01</cCredPres><gCBSCredPres><pCredPres>2"
            "</pCredPres><vCredPresCondSus>8</vCredPresCondSus></gCBSCredPres></gCredPresOper>"
            "<gCredPresIBSZFM><competApur>2026-01</competApur><tpCredPresIBSZFM>3</tpCredPresIBSZFM>"
            "</gCredPresIBSZFM>"),
     [](const TNFe& n) {
         const TIBSCBS& g = n.Det[0].Imposto.IBSCBS;
         // cCredPres 01 is the enum member with value 1. The vCredPres not present stays 0.0,
         // while vCredPresCondSus of 8 is read. The ZFM credit group in the same item is read too.
         EXPECT_EQ(g.gCredPresOper.cCredPres, static_cast<TcCredPres>(1));
         EXPECT_EQ(g.gCredPresOper.gCBSCredPres.vCredPres, 0.0);
         EXPECT_EQ(g.gCredPresOper.gCBSCredPres.vCredPresCondSus, 8.0);
         EXPECT_EQ(g.gCredPresIBSZFM.competApur, Data(2026, 1, 1)) << "both credit groups are read together";
     }},
    {"ImpostoSeletivo", "4.00",
     "<det><imposto><IS><CSTIS>000</CSTIS><vBCIS>10.5</vBCIS><qTrib>0.123456</qTrib></IS></imposto>"
     "<DFeReferenciado><chaveAcesso>123</chaveAcesso><nItem>3</nItem></DFeReferenciado></det>"
     "<total><ISTot><vIS>5.00</vIS></ISTot></total>",
     [](const TNFe& n) {
         // CSTIS "000" maps to the member with value 1, while "001" raises in the next row. qTrib
         // keeps six decimals, and DFeReferenciado and ISTot are read from outside the item's
         // imposto.
         EXPECT_EQ(n.Det[0].Imposto.ISel.CSTIS, static_cast<TCSTIS>(1));
         EXPECT_EQ(n.Det[0].Imposto.ISel.qTrib, 0.123456);
         EXPECT_EQ(n.Det[0].DFeReferenciado.nItem, 3);
         EXPECT_EQ(n.Total.ISTot.vIS, 5.0);
     }},
    {"CSTISDesconhecido", "4.00", "<det><imposto><IS><CSTIS>001</CSTIS></IS></imposto></det>", nullptr,
     u"fiscal: Valor string inválido para TCSTIS: 001"},
    {"TotaisDoIBSNosObjetosTot", "4.00",
     "<total><IBSCBSTot><vBCIBSCBS>1</vBCIBSCBS><gIBS><gIBSUF><vIBSUF>2</vIBSUF></gIBSUF><gIBSMun><vIBSMun>3"
     "</vIBSMun></gIBSMun><vIBS>5</vIBS></gIBS><gCBS><vCBS>7</vCBS></gCBS><gEstornoCred><vCBSEstCred>1.25"
     "</vCBSEstCred></gEstornoCred></IBSCBSTot></total>",
     [](const TNFe& n) {
         // The XML gIBSUF and gIBSMun under gIBS fill the fields named gIBSUFTot and gIBSMunTot.
         const TIBSCBSTot& t = n.Total.IBSCBSTot;
         EXPECT_EQ(t.gIBS.gIBSUFTot.vIBSUF, 2.0);
         EXPECT_EQ(t.gIBS.gIBSMunTot.vIBSMun, 3.0);
         EXPECT_EQ(t.gIBS.vIBS, 5.0);
         EXPECT_EQ(t.gCBS.vCBS, 7.0);
         EXPECT_EQ(t.gEstornoCred.vCBSEstCred, 1.25);
     }},
};

} // namespace

// One parameterized body per table, each handing its row to Executar.
TEST_P(GruposIdentificacao, Le)
{
    Executar(GetParam());
}
// Registers each identification row under the TNFeXmlReader prefix, named by NomeCaso.
INSTANTIATE_TEST_SUITE_P(TNFeXmlReader, GruposIdentificacao, testing::ValuesIn(CasosIdentificacao), NomeCaso);

// Same runner for the item rows.
TEST_P(GruposItens, Le)
{
    Executar(GetParam());
}
// Registers the item rows.
INSTANTIATE_TEST_SUITE_P(TNFeXmlReader, GruposItens, testing::ValuesIn(CasosItens), NomeCaso);

// Same runner for the item tax rows.
TEST_P(GruposImpostos, Le)
{
    Executar(GetParam());
}
// Registers the tax rows, each built with the Imposto helper or its own text.
INSTANTIATE_TEST_SUITE_P(TNFeXmlReader, GruposImpostos, testing::ValuesIn(CasosImpostos), NomeCaso);

// Same runner for the totals, transport, billing and closing rows.
TEST_P(GruposTotais, Le)
{
    Executar(GetParam());
}
// Registers the totals rows.
INSTANTIATE_TEST_SUITE_P(TNFeXmlReader, GruposTotais, testing::ValuesIn(CasosTotais), NomeCaso);

// Same runner for the IBS, CBS and IS rows.
TEST_P(GruposReforma, Le)
{
    Executar(GetParam());
}
// Registers the reform rows, most of them built with the IBSCBS helper.
INSTANTIATE_TEST_SUITE_P(TNFeXmlReader, GruposReforma, testing::ValuesIn(CasosReforma), NomeCaso);
