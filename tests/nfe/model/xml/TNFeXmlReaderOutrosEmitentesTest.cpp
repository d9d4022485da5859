// Files in the shapes other issuers and the authority produce (tests/data/nfe/leitura): each is
// valid against the official schema, reads without error into the values below, and written
// again by this system is still valid.

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "nfe/model/xml/TNFeXmlWriter.h"
#include "tests/nfe/model/xml/LeituraNFeTeste.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"

namespace {

// Builds the wall-clock value the reader is expected to produce. Hour, minute and second default
// to zero, so Data(2018, 4, 10) is midnight of that day, which is how date-only fields such as
// dVenc compare.
TDateTime Data(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0)
{
    return TDateTime::fromDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

// The result of Currency::fromXml is dereferenced directly, so each literal passed here must be
// text that fromXml accepts, written with a dot as the decimal separator as in the XML.
Currency Valor(const char* texto)
{
    return *Currency::fromXml(QString::fromLatin1(texto));
}

// An authority's nfeProc: declaration, tabs and CR LF, comments, infProt with Id and signature.
void ConferirProcAutoridade(const TNFe& n)
{
    EXPECT_EQ(n.infNFe.ID, QStringLiteral("NFe35180161234567000117550010000045211304958177"));
    EXPECT_EQ(n.Ide.cNF, 30495817);
    EXPECT_EQ(n.Ide.natOp, QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA"));
    EXPECT_EQ(n.Ide.dEmi, Data(2018, 1, 10, 14, 5, 12)) << "-02:00 dropped, wall-clock kept";
    EXPECT_EQ(n.Ide.dSaiEnt, Data(2018, 1, 10, 15, 30));
    EXPECT_EQ(n.Ide.indPres, TnfPresencaComprador::pcOutros);
    EXPECT_EQ(n.Emit.CNPJCPF, QStringLiteral("61234567000117"));
    EXPECT_EQ(n.Emit.EnderEmit.CEP, 1208000);
    EXPECT_EQ(n.Emit.CRT, TnfCRT::crtRegimeNormal);
    EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("04321098000130"));
    EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inContribuinte);
    EXPECT_EQ(n.Dest.Email, QStringLiteral("compras@lojazavo.com.br"));
    // ASSERT stops this helper before Det[0] and Det[1] are indexed when the count differs. A
    // fatal failure in a void helper returns only from the helper, but the calling test is still
    // marked as failed.
    ASSERT_EQ(n.Det.Count(), 2);
    EXPECT_EQ(n.Det[0].Prod.xProd, QStringLiteral("PANELA DE PRESSAO 4,5 L"));
    // vUnCom is a double compared with exact equality, so the text in the file must parse to the
    // same double as the literal 89.9.
    EXPECT_EQ(n.Det[0].Prod.vUnCom, 89.9);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cst00);
    EXPECT_EQ(n.Det[0].Imposto.IPI.vIPI, Valor("53.94"));
    EXPECT_EQ(n.Det[0].Imposto.PIS.vPIS, Valor("17.80"));
    EXPECT_EQ(n.Det[1].Imposto.ICMS.CST, TCSTIcms::cst10);
    EXPECT_EQ(n.Det[1].Imposto.ICMS.vICMSST, Valor("15.84"));
    EXPECT_EQ(n.Det[1].Imposto.IPI.CST, TnfCstIpi::ipi53);
    EXPECT_EQ(n.Total.ICMSTot.vNF, Valor("1368.58"));
    EXPECT_EQ(n.Transp.Transporta.CNPJCPF, QStringLiteral("71666022000133"));
    EXPECT_EQ(n.Transp.Vol[0].pesoB, Valor("41.2"));
    // Fatal because Dup[2] is indexed next; the third instalment carries the last due date and
    // value.
    ASSERT_EQ(n.Cobr.Dup.Count(), 3);
    EXPECT_EQ(n.Cobr.Dup[2].dVenc, Data(2018, 4, 10));
    EXPECT_EQ(n.Cobr.Dup[2].vDup, Valor("456.19"));
    // Fatal so that pag[0] is only read when exactly one payment entry was produced.
    ASSERT_EQ(n.pag.Count(), 1);
    EXPECT_EQ(n.pag[0].indPag, TnfIndicadorPagamento::ipPrazo);
    EXPECT_EQ(n.pag[0].tPag, TnfFormaPagamento::fpBoletoBancario);
    EXPECT_EQ(n.InfAdic.infCpl, QStringLiteral("PEDIDO PC-2018-0042. BOLETOS ENVIADOS POR E-MAIL."));
    EXPECT_EQ(n.signature.URI, QStringLiteral("#NFe35180161234567000117550010000045211304958177"));
    EXPECT_EQ(n.signature.DigestValue, QStringLiteral("Qm9sZXRvRGlnZXN0RG9FbWl0ZW50ZT0="));
    EXPECT_EQ(n.signature.X509Certificate, QStringLiteral("TUlJQ2VydGlmaWNhZG9Eb0VtaXRlbnRl"));
    EXPECT_EQ(n.procNFe.nProt, QStringLiteral("135180000452177"));
    EXPECT_EQ(n.procNFe.dhRecbto, Data(2018, 1, 10, 14, 5, 40));
    EXPECT_EQ(n.procNFe.cStat, 100);
    EXPECT_EQ(n.procNFe.cMsg, 200);
    EXPECT_EQ(n.procNFe.xMsg, QStringLiteral("Mensagem da SEFAZ ao contribuinte"));
    // XML_prot keeps the protocol as XML text rather than as parsed fields, so the infProt Id
    // attribute and the protocol's own signature value are found by substring search.
    EXPECT_TRUE(n.procNFe.XML_prot.contains(QStringLiteral("Id=\"ID135180000452177\"")));
    EXPECT_TRUE(n.procNFe.XML_prot.contains(QStringLiteral("QXNzaW5hdHVyYURvUHJvdG9jb2xvRGFBdXRvcmlkYWRl")));
}

// Every element with the nfe: prefix and a ds: signature; a producer with a CPF.
void ConferirPrefixos(const TNFe& n)
{
    EXPECT_EQ(n.Ide.dEmi, Data(2024, 3, 5, 10, 20, 30)) << "-04:00 dropped";
    EXPECT_EQ(n.Ide.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(n.Ide.idDest, TnfDestinoOperacao::doInterestadual);
    EXPECT_EQ(n.Emit.CNPJCPF, QStringLiteral("12345678909"));
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058) << "no cPais in enderEmit";
    EXPECT_EQ(n.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("98765432100"));
    EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
    EXPECT_EQ(n.Entrega.CNPJCPF, QStringLiteral("98765432100"));
    // The delivery address is expected with cPais 0, unlike the emitter's address above, which
    // reads as 1058.
    EXPECT_EQ(n.Entrega.cPais, 0);
    ASSERT_EQ(n.Det.Count(), 3);
    // Prices with up to ten decimals are compared exactly as doubles, so the reader must not round
    // vUnCom to currency precision.
    EXPECT_EQ(n.Det[0].Prod.vUnCom, 3.1415926535);
    EXPECT_EQ(n.Det[1].Prod.vUnCom, 150.0000000001);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cst20);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.pRedBC, Valor("41.67"));
    EXPECT_EQ(n.Det[0].Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieSim);
    EXPECT_EQ(n.Det[0].Imposto.PIS.CST, TCSTPis::pis06);
    EXPECT_EQ(n.Det[1].Imposto.ICMS.CST, TCSTIcms::cst51);
    EXPECT_EQ(n.Det[1].Imposto.ICMS.pDif, Valor("100"));
    EXPECT_EQ(n.Det[1].Imposto.COFINS.vAliqProd, Valor("2.3"));
    EXPECT_EQ(n.Det[2].Imposto.ICMS.CST, TCSTIcms::cst41);
    EXPECT_EQ(n.Det[2].Imposto.ICMS.vICMSDeson, Valor("21.6"));
    EXPECT_EQ(n.pag[0].tPag, TnfFormaPagamento::fpPagamentoInstantaneo);
    ASSERT_EQ(n.InfAdic.obsCont.Count(), 1);
    EXPECT_EQ(n.InfAdic.obsCont[0].xCampo, QStringLiteral("Safra"));
    EXPECT_EQ(n.agropecuario.guiaTransito.nGuia, QStringLiteral("123"));
    EXPECT_EQ(n.agropecuario.guiaTransito.tpGuia, TtpGuia::tpgGTA);
    EXPECT_EQ(n.signature.URI, QStringLiteral("#NFe13240300012345678909550010000003181776655449"));
    EXPECT_EQ(n.signature.SignatureValue, QStringLiteral("UHJvZHV0b3JTaWduYXR1cmVWYWx1ZQ=="));
    // The root here is a bare NFe validated against nfe_v4.00.xsd, so no protocol number is read.
    EXPECT_TRUE(n.procNFe.nProt.isEmpty());
}

// An NFC-e with the QR code in CDATA and character references and &amp; in texts.
void ConferirNFCe(const TNFe& n)
{
    // modelo 65 and tpImp tiNFCe are the values that mark this file as an NFC-e.
    EXPECT_EQ(n.Ide.modelo, 65);
    EXPECT_EQ(n.Ide.dEmi, Data(2024, 5, 20, 7, 45, 9)) << "-05:00 dropped";
    EXPECT_EQ(n.Ide.tpImp, TFisTipoImpressao::tiNFCe);
    // verProc and the emitter names are written with &amp; in the file and compare against a
    // single decoded ampersand. xFant and the product names also carry accented letters that must
    // survive decoding.
    EXPECT_EQ(n.Ide.verProc, QStringLiteral("PDV Caixa&Cia 2.4"));
    EXPECT_EQ(n.Emit.xNome, QStringLiteral("PANIFICADORA P&O DO ACRE LTDA"));
    EXPECT_EQ(n.Emit.xFant, QStringLiteral("P&O PÃES"));
    EXPECT_EQ(n.Emit.CRT, TnfCRT::crtSimplesNacional);
    EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
    ASSERT_EQ(n.Det.Count(), 2);
    EXPECT_EQ(n.Det[0].Prod.xProd, QStringLiteral("PÃO FRANCÊS"));
    EXPECT_EQ(n.Det[0].Prod.qCom, Valor("0.735"));
    EXPECT_EQ(n.Det[1].Prod.xProd, QStringLiteral("CAFÉ TORRADO & MOÍDO 500G"));
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn102);
    EXPECT_EQ(n.Det[1].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn500);
    EXPECT_EQ(n.Det[1].Imposto.ICMS.vICMSSubstituto, Valor("1.15"));
    // Fatal because pag[1] is indexed below. vTroco belongs to the pag group as a whole, not to
    // either payment entry.
    ASSERT_EQ(n.pag.Count(), 2);
    EXPECT_EQ(n.pag.vTroco, Valor("6.06"));
    EXPECT_EQ(n.pag[0].indPag, TnfIndicadorPagamento::ipVista);
    EXPECT_EQ(n.pag[1].tPag, TnfFormaPagamento::fpCartaoCredito);
    EXPECT_EQ(n.pag[1].tBand, TnfBandeiraCartao::bcMasterCard);
    EXPECT_EQ(n.pag[1].cAut, QStringLiteral("A1B2C3"));
    EXPECT_EQ(n.InfAdic.infCpl, QStringLiteral("Tributos aprox.: R$ 6,41 (Fonte: IBPT) - volte sempre!"));
    EXPECT_EQ(n.infRespTec.xContato, QStringLiteral("SUPORTE PDV"));
    // The QR code text comes from a CDATA section, so it must equal the literal exactly, pipe
    // separators included, with no escaping added or removed.
    EXPECT_EQ(n.infNFeSupl.qrCode,
              QStringLiteral("https://www.sefaznet.ac.gov.br/nfce/qrcode?p=12240510555044000131650020000008731516273842"
                             "|2|2|1|3A5F0C9E2B7D14C6A8F9E0D1C2B3A4958677F8E9"));
    EXPECT_EQ(n.infNFeSupl.urlChave, QStringLiteral("www.sefaznet.ac.gov.br/nfce/consulta"));
}

// Every optional group of layout 4.00.
void ConferirGruposOpcionais(const TNFe& n)
{
    // Checks one or a few values from each optional group rather than every field, so a group the
    // reader skips entirely fails here.
    const TIde& ide = n.Ide;
    EXPECT_EQ(ide.dPrevEntrega, Data(2026, 1, 27));
    EXPECT_EQ(ide.cMunFGIBS, 4113700);
    EXPECT_EQ(ide.tpEmis, TFisTipoEmissao::teSVCAN);
    EXPECT_EQ(ide.tpNFDebito, TtpNFDebito::tdMultaJuros);
    EXPECT_EQ(ide.dhCont, Data(2026, 1, 20, 9));
    EXPECT_EQ(ide.xJust, QStringLiteral("SEFAZ DO PARANA FORA DO AR DESDE AS 08 HORAS"));
    // Indices 1 to 5 each check a different referenced-document group; index 0 is only counted.
    ASSERT_EQ(ide.NFref.Count(), 6);
    EXPECT_EQ(ide.NFref[1].RefNF.modelo, 1);
    EXPECT_EQ(ide.NFref[2].RefNFP.modelo, QStringLiteral("4"));
    EXPECT_EQ(ide.NFref[3].refCTe, QStringLiteral("41260171666022000133570010000045671000045678"));
    EXPECT_EQ(ide.NFref[4].RefECF.modelo, TnfECFModRef::ECFModRef2D);
    EXPECT_EQ(ide.NFref[5].refNFeSig, QStringLiteral("41260128333999000100550030000123001774411008"));
    // pRedutor is a double compared exactly; 12.5 is exactly representable, so the parse must
    // yield that value.
    EXPECT_EQ(ide.gCompraGov.pRedutor, 12.5);
    EXPECT_EQ(ide.gPagAntecipado.Count(), 2);
    EXPECT_EQ(n.Emit.IEST, QStringLiteral("123456789012"));
    EXPECT_EQ(n.Emit.CNAE, QStringLiteral("4649499"));
    EXPECT_EQ(n.Avulsa.vDAR, Valor("150.75"));
    EXPECT_EQ(n.Avulsa.dPag, Data(2026, 1, 19));
    EXPECT_EQ(n.Dest.ISUF, QStringLiteral("200123456"));
    EXPECT_EQ(n.Retirada.IE, QStringLiteral("9012345678"));
    EXPECT_EQ(n.Retirada.cPais, 1058);
    EXPECT_EQ(n.Entrega.Email, QStringLiteral("recebedor@exemplo.com.br"));
    EXPECT_EQ(n.autXML.Count(), 2);

    // Fatal because items 0 to 5 are indexed below. d1 is a reference into the collection, which
    // stays valid because this helper only reads nfe.
    ASSERT_EQ(n.Det.Count(), 6);
    const TDetCollectionItem& d1 = n.Det[0];
    EXPECT_EQ(d1.Prod.cBarra, QStringLiteral("CB-0001-INTERNO"));
    EXPECT_EQ(d1.Prod.NVE.Count(), 2);
    EXPECT_EQ(d1.Prod.indEscala, TnfIndEscala::ieNaoRelevante);
    EXPECT_EQ(d1.Prod.CredPresumido[0].pCredPresumido, 3.5);
    // The file holds code 2, while the expected enum value is the one whose underlying number is
    // 3. For this value the enum's number differs from the file's code, so the cast names it by
    // that number.
    EXPECT_EQ(d1.Prod.tpCredPresIBSZFM, static_cast<TTpCredPresIBSZFM>(3)) << "code 2";
    EXPECT_EQ(d1.Prod.vUnCom, 199.987654321);
    EXPECT_EQ(d1.Prod.indBemMovelUsado, TIndicadorEx::tieSim);
    ASSERT_EQ(d1.Prod.DI.Count(), 1);
    EXPECT_EQ(d1.Prod.DI[0].tpViaTransp, TnfTipoViaTransp::tvMaritima);
    EXPECT_EQ(d1.Prod.DI[0].adi.Count(), 2);
    EXPECT_EQ(d1.Prod.DI[0].adi[0].nDraw, QStringLiteral("20260000001"));
    EXPECT_EQ(d1.Prod.detExport[0].nRE, QStringLiteral("260000000011"));
    EXPECT_EQ(d1.Prod.rastro.Count(), 2);
    EXPECT_EQ(d1.Prod.veicProd.chassi, QStringLiteral("9BWZZZ377VT004251"));
    EXPECT_EQ(d1.Prod.veicProd.tpVeic, 6);
    EXPECT_EQ(d1.Imposto.ICMS.CST, TCSTIcms::cst90);
    EXPECT_EQ(d1.Imposto.ICMS.cBenefRBC, QStringLiteral("PR830001"));
    EXPECT_EQ(d1.Imposto.ICMS.vFCPEfet, Valor("4.06"));
    EXPECT_EQ(d1.Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieNao);
    EXPECT_EQ(d1.Imposto.IPI.CNPJProd, QStringLiteral("35550001000179"));
    EXPECT_EQ(d1.Imposto.II.vIOF, Valor("1.5"));
    EXPECT_EQ(d1.Imposto.PISST.vPIS, Valor("2.6"));
    EXPECT_EQ(d1.Imposto.COFINS.vAliqProd, Valor("4.5"));
    EXPECT_EQ(d1.Imposto.ICMSUFDest.vICMSUFDest, Valor("56.91"));
    EXPECT_EQ(d1.Imposto.ISel.pISEspec, 0.5);
    EXPECT_EQ(d1.Imposto.IBSCBS.gIBSCBS.gCBS.gRed.pAliqEfet, 0.63);
    EXPECT_EQ(d1.Imposto.IBSCBS.gIBSCBS.gTribRegular.CSTReg, TCSTIBSCBS::cst200);
    EXPECT_EQ(d1.Imposto.IBSCBS.gIBSCBS.gTribCompraGov.vTribCBS, 3.15);
    EXPECT_EQ(d1.Imposto.IBSCBS.gEstornoCred.vCBSEstCred, 0.22);
    EXPECT_EQ(d1.Imposto.IBSCBS.gCredPresOper.gIBSCredPres.vCredPres, 4.0);
    EXPECT_EQ(d1.vIPIDevol, Valor("20"));
    EXPECT_EQ(d1.obsFisco.xCampo, QStringLiteral("Beneficio"));
    EXPECT_EQ(d1.DFeReferenciado.nItem, 3);
    EXPECT_EQ(n.Det[1].Prod.med[0].cProdANVISA, QStringLiteral("1234567890123"));
    EXPECT_EQ(n.Det[1].Imposto.IPI.vUnid, Valor("0.15"));
    EXPECT_EQ(n.Det[1].Imposto.IBSCBS.gIBSCBSMono.gMonoDif.vCBSMonoDif, 0.4);
    EXPECT_EQ(n.Det[1].Imposto.IBSCBS.gCredPresIBSZFM.competApur, Data(2026, 1, 1));
    EXPECT_EQ(n.Det[2].Prod.arma.Count(), 2);
    EXPECT_EQ(n.Det[2].Imposto.ICMS.CST, TCSTIcms::cstPart10);
    EXPECT_EQ(n.Det[2].Imposto.IBSCBS.gTransfCred.vCBS, 171.0);
    EXPECT_EQ(n.Det[3].Prod.comb.cProdANP, 820101034);
    EXPECT_EQ(n.Det[3].Prod.comb.encerrante.vEncFin, Valor("126000"));
    EXPECT_EQ(n.Det[3].Prod.comb.origComb.Count(), 2);
    EXPECT_EQ(n.Det[3].Prod.comb.ICMSCons.UFcons, QString());
    EXPECT_EQ(n.Det[3].Imposto.ICMS.CST, TCSTIcms::cstRep60);
    EXPECT_EQ(n.Det[3].Imposto.IBSCBS.gAjusteCompet.competApur, Data(2025, 12, 1));
    EXPECT_EQ(n.Det[4].Prod.nRECOPI, QStringLiteral("20260120000000000103"));
    EXPECT_EQ(n.Det[4].Imposto.ISSQN.indIncentivo, TindIncentivo::iiNao);
    EXPECT_EQ(n.Det[4].Imposto.ISSQN.nProcesso, QStringLiteral("PROC-2026-01"));
    EXPECT_EQ(n.Det[5].Imposto.ICMS.CST, TCSTIcms::cst15);
    EXPECT_EQ(n.Det[5].Imposto.ICMS.motRedAdRem, TmotRedAdRem::motTranspColetivo);
    EXPECT_EQ(n.Det[5].Imposto.ICMS.qBCMonoReten, Valor("100"));

    EXPECT_EQ(n.Total.ICMSTot.vICMSMonoReten, Valor("137"));
    EXPECT_EQ(n.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSMEI);
    EXPECT_EQ(n.Total.retTrib.vRetPrev, Valor("33"));
    EXPECT_EQ(n.Total.ISTot.vIS, 4.0);
    EXPECT_EQ(n.Total.IBSCBSTot.gIBS.gIBSMunTot.vDevTrib, 0.02);
    EXPECT_EQ(n.Total.IBSCBSTot.gMono.vCBSMonoRet, 0.8);
    // vNFTot is a double, unlike vNF in ICMSTot, which is Currency. The exact comparison needs the
    // file's text to parse to the same double.
    EXPECT_EQ(n.Total.vNFTot, 12258.14);
    EXPECT_EQ(n.Transp.retTransp.CFOP, QStringLiteral("6932"));
    EXPECT_EQ(n.Transp.veicTransp.placa, QStringLiteral("ABC1D23"));
    EXPECT_EQ(n.Transp.Reboque.Count(), 2);
    ASSERT_EQ(n.Transp.Vol.Count(), 2);
    EXPECT_EQ(n.Transp.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(n.Cobr.Dup.Count(), 2);
    ASSERT_EQ(n.pag.Count(), 2);
    EXPECT_EQ(n.pag[0].CNPJPag, QStringLiteral("28333999000100"));
    EXPECT_EQ(n.pag[0].dPag, Data(2026, 2, 19));
    EXPECT_EQ(n.pag[1].xPag, QStringLiteral("CREDITO EM CONTA CORRENTE"));
    EXPECT_EQ(n.pag[1].idTermPag, QStringLiteral("TERM0001"));
    EXPECT_EQ(n.pag.vTroco, Valor("10"));
    EXPECT_EQ(n.infIntermed.idCadIntTran, QStringLiteral("LOJA-CIC-MARKETPLACE"));
    EXPECT_EQ(n.InfAdic.obsCont.Count(), 2);
    EXPECT_EQ(n.InfAdic.procRef[0].tpAto, TtpAto::taTermoAcordo);
    EXPECT_EQ(n.exporta.xLocDespacho, QStringLiteral("RECINTO ALFANDEGADO 1"));
    EXPECT_EQ(n.compra.xCont, QStringLiteral("CONTRATO-55"));
    // Fatal because fordia[1] is indexed; the second day's entry carries dia 2.
    ASSERT_EQ(n.cana.fordia.Count(), 2);
    EXPECT_EQ(n.cana.fordia[1].dia, 2);
    // qTotGer is read with nine decimals and compared exactly as a double.
    EXPECT_EQ(n.cana.qTotGer, 1350.623456789);
    EXPECT_EQ(n.cana.deduc[1].vDed, Valor("5.5"));
    EXPECT_EQ(n.infRespTec.idCSRT, 1);
    EXPECT_EQ(n.infRespTec.hashCSRT, QStringLiteral("aWq6zWbaBKYsvsGXF2cu4BhI0eA="));
    EXPECT_EQ(n.agropecuario.defensivo.Count(), 2);
}

// One row of the table. nome becomes the test-name suffix, and arquivo is the path passed to
// ArquivoDeTeste. esquema is the schema file name given to ValidarEsquemaNFe, and conferir is the
// helper that checks the values after reading.
struct TArquivoOutroEmitente
{
    const char* nome;
    const char* arquivo;
    const char* esquema;
    void (*conferir)(const TNFe&);
};

// The processed file is validated against the procNFe schema because its root is the processed
// wrapper; the other three are NFe documents checked against nfe_v4.00.xsd. Adding a file means
// adding a row here and a checking helper above.
const TArquivoOutroEmitente Arquivos[] = {
    {"ProcAutoridade", "nfe/leitura/nfe-proc-autoridade.xml", "procNFe_v4.00.xsd", ConferirProcAutoridade},
    {"Prefixos", "nfe/leitura/nfe-prefixos.xml", "nfe_v4.00.xsd", ConferirPrefixos},
    {"NFCeCData", "nfe/leitura/nfce-cdata.xml", "nfe_v4.00.xsd", ConferirNFCe},
    {"GruposOpcionais", "nfe/leitura/nfe-grupos-opcionais.xml", "nfe_v4.00.xsd", ConferirGruposOpcionais},
};

// Empty fixture. Each of the three tests below runs once per row of Arquivos and reaches the row
// through GetParam().
class OutroEmitente : public testing::TestWithParam<TArquivoOutroEmitente>
{
};

} // namespace

TEST_P(OutroEmitente, ValidoNoEsquema)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // Validates the file on disk as it is, independent of the reader, so a failure here points at
    // the test data. The schema messages are joined one per line into the failure output.
    const TResultadoEsquema resultado =
        ValidarEsquemaNFe(ArquivoDeTeste(QString::fromLatin1(GetParam().arquivo)), QString::fromLatin1(GetParam().esquema));
    EXPECT_TRUE(resultado.Valido) << resultado.Mensagens.join(QLatin1Char('\n')).toStdString();
}

TEST_P(OutroEmitente, LeOsValoresDeCadaGrupo)
{
    // LerNFe's result is dereferenced to the TNFe the row's helper checks; a read failure ends the
    // test before any value is compared.
    const auto nfe = LerNFe(ArquivoDeTeste(QString::fromLatin1(GetParam().arquivo)));
    GetParam().conferir(*nfe);
}

TEST_P(OutroEmitente, GravadoDeNovoContinuaValido)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    TAmbienteDocumentosNFeTeste ambiente;
    // Round trip: the filled TNFe is regenerated by TNFeXmlWriter, and that output is validated
    // against the same schema as the source file.
    auto nfe = LerNFe(ArquivoDeTeste(QString::fromLatin1(GetParam().arquivo)));
    TNFeXmlWriter writer(*nfe);
    // GerarXml must run before Document() is read, because Document().Xml() is the text being
    // validated.
    writer.GerarXml();
    const TResultadoEsquema resultado =
        ValidarEsquemaNFe(writer.Document().Xml(), QString::fromLatin1(GetParam().esquema));
    // On failure, both the schema messages and the whole generated XML are printed, so the
    // offending element can be found without rerunning.
    EXPECT_TRUE(resultado.Valido) << resultado.Mensagens.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << writer.Document().Xml().toStdString();
}

// The name generator uses nome as is, so each test appears as
// TNFeXmlReader/OutroEmitente.<test>/<nome>. gtest accepts only letters, digits and underscores
// there, which all four names keep.
INSTANTIATE_TEST_SUITE_P(TNFeXmlReader, OutroEmitente, testing::ValuesIn(Arquivos),
                         [](const testing::TestParamInfo<TArquivoOutroEmitente>& caso) {
                             return std::string(caso.param.nome);
                         });

// The layout's date-times always carry an offset, so the schema refuses "Z"; a file that uses it
// all the same reads the wall-clock time as written.
TEST(TNFeXmlReaderOutrosEmitentes, DataHoraComZ)
{
    QByteArray xml = ArquivoDeTeste(QStringLiteral("nfe/leitura/nfe-prefixos.xml"));
    // The search text must match the file's dEmi exactly. If it did not, the value would stay
    // 10:20:30 and the check below would fail rather than pass unnoticed.
    xml.replace("2024-03-05T10:20:30-04:00", "2024-03-05T14:20:30Z");
    // 14:20:30 is kept as written and not shifted by any zone, the same treatment given to the
    // numeric offsets in the files above.
    EXPECT_EQ(LerNFe(xml)->Ide.dEmi, Data(2024, 3, 5, 14, 20, 30));
}
