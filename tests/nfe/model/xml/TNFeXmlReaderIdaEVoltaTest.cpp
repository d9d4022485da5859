// Round trips between the writer and the reader: a written document read back and written again
// gives the same text; a whole filled model written and read back differs only where the layout
// carries nothing or the reading rules read differently, path by path; a processed document
// keeps its protocol as the authority sent it.

#include <gtest/gtest.h>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <utility>

#include <QRegularExpression>

#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "tests/nfe/model/xml/LeituraNFeTeste.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/FixtureNFe.h"
#include "tests/support/QtPrinters.h"

namespace {

// The plain NF-e with every kind of referenced document.
void PreencherNFeReferencias(TNFe& NFe)
{
    // Each New() call appends one NFref entry and returns it, and only one member of that entry is
    // filled. Each reference is used only before the next New() call, so nothing relies on an
    // earlier reference staying valid after later appends.
    PreencherNFeSimples(NFe);
    TNFrefCollectionItem& nf = NFe.Ide.NFref.New();
    nf.RefNF.cUF = 35;
    nf.RefNF.AAMM = QStringLiteral("2512");
    nf.RefNF.CNPJ = QStringLiteral("11222333000181");
    nf.RefNF.modelo = 1;
    nf.RefNF.serie = 2;
    nf.RefNF.nNF = 4410;
    TNFrefCollectionItem& nfp = NFe.Ide.NFref.New();
    nfp.RefNFP.cUF = 41;
    nfp.RefNFP.AAMM = QStringLiteral("2601");
    nfp.RefNFP.CNPJCPF = QStringLiteral("11144477735");
    nfp.RefNFP.IE = QStringLiteral("ISENTO");
    // Here modelo is given as text, while RefNF.modelo above is an integer. This test compares
    // written text only, so how the reading rules type refNFP/mod does not matter here.
    nfp.RefNFP.modelo = QStringLiteral("4");
    nfp.RefNFP.serie = 1;
    nfp.RefNFP.nNF = 87;
    // For the single-field kinds, the returned entry is filled directly with no named reference.
    NFe.Ide.NFref.New().refCTe = QStringLiteral("41260171666022000133570010000045671000045678");
    TNFrefCollectionItem& ecf = NFe.Ide.NFref.New();
    ecf.RefECF.modelo = TnfECFModRef::ECFModRef2D;
    ecf.RefECF.nECF = QStringLiteral("012");
    ecf.RefECF.nCOO = QStringLiteral("004567");
    NFe.Ide.NFref.New().refNFeSig = QStringLiteral("35260111222333000181550010000000501000000059");
}

// The plain NF-e authorised: written inside nfeProc with the protocol built from its fields.
void PreencherNFeProcessada(TNFe& NFe)
{
    // Only the protocol's fields are set and procNFe.XML_prot is left untouched. That is the path
    // where the writer rebuilds protNFe from these fields, which the last test in this file relies
    // on.
    PreencherNFeSimples(NFe);
    TProcNFe& proc = NFe.procNFe;
    proc.tpAmb = TFisTipoAmbiente::taProducao;
    proc.verAplic = QStringLiteral("PR-v4_7_3");
    proc.chNFe = QStringLiteral("41260178393592000146550010000010011281906970");
    proc.dhRecbto = TDateTime::fromDateTime(QDate(2026, 1, 15), QTime(10, 31, 5));
    proc.nProt = QStringLiteral("141260000012345");
    proc.digVal = QStringLiteral("dmFsb3ItZGlnZXN0LWRhLW5mZQ==");
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
}

// The 3.10 NF-e written as layout 2.00: the date fields and payment rules of the older layout.
void PreencherNFe200(TNFe& NFe)
{
    // Versao is changed after the 3.10 filler runs, so every field keeps its 3.10 value. hSaiEnt
    // is then set because DiferencasEsperadas marks it "43": it is carried only by layout 2.00,
    // and only this document gives it a value.
    PreencherNFe310(NFe);
    NFe.infNFe.Versao = 2.0;
    NFe.Ide.hSaiEnt = TDateTime::fromTime(QTime(11, 0, 0));
}

QList<TDocumentoNFeTeste> DocumentosIdaEVolta()
{
    // The three documents defined above are added after the shared list, so every shared document
    // is also tested. Each entry pairs a name with its filler, and the name becomes the test name
    // (see the generator below).
    QList<TDocumentoNFeTeste> documentos = DocumentosNFeTeste();
    documentos.append({QStringLiteral("nfe-referencias"), PreencherNFeReferencias});
    documentos.append({QStringLiteral("nfe-processada"), PreencherNFeProcessada});
    documentos.append({QStringLiteral("nfe-200"), PreencherNFe200});
    return documentos;
}

// The CSRT settings are copied from the document entry on every call, because idCSRT and hashCSRT
// come from the writer's settings and not from the model. Both writes in a round trip pass the
// same entry, so both get the same values.
QByteArray Escrever(TNFe& nfe, const TDocumentoNFeTeste& documento)
{
    // A new writer is built on each call, so nothing from an earlier write carries over into the
    // next document.
    TNFeXmlWriter writer(nfe);
    writer.IdCSRT = documento.IdCSRT;
    writer.CSRT = documento.CSRT;
    writer.GerarXml();
    return writer.Document().Xml();
}

// This fixture adds no state or setup of its own; it exists only to carry the TDocumentoNFeTeste
// parameter into TEST_P.
class IdaEVolta : public testing::TestWithParam<TDocumentoNFeTeste>
{
};

// The canonical form (C14N 1.0) of an element's subtree, with the namespaces in scope.
QByteArray Canonico(const QByteArray& xmlElemento)
{
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network while parsing. If the
    // text does not parse, the empty result is returned, and the caller's ASSERT_FALSE stops on
    // it.
    xmlDocPtr doc = xmlReadMemory(xmlElemento.constData(), static_cast<int>(xmlElemento.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET);
    if (!doc)
        return {};
    xmlChar* saida = nullptr;
    // A null node set means the whole document is serialised. No inclusive namespace prefixes are
    // given, and 0 drops comments. A negative result means failure, which is turned into an empty
    // array.
    const int tamanho = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &saida);
    QByteArray resultado = tamanho >= 0 ? QByteArray(reinterpret_cast<const char*>(saida), tamanho) : QByteArray();
    // The output buffer is released before the document, and both are freed on the success path
    // and the failure path alike.
    xmlFree(saida);
    xmlFreeDoc(doc);
    return resultado;
}

QByteArray ProtocoloDe(const QByteArray& nfeProc)
{
    // Only the first protNFe directly under the root is taken, so the input file and the written
    // output are compared by the same rule.
    const TXmlDocumento doc = TXmlDocumento::Carregar(nfeProc);
    return TXmlDocumento::XmlElemento(doc.Raiz().PrimeiroFilho(QStringLiteral("protNFe")));
}

struct TDiferencaEsperada
{
    // The path as CompararNFe reports it, once the test has removed indices such as "[0]".
    const char* caminho;
    // One mark character per layout: '4' for 4.00, '3' for 3.10, '2' for 2.00. For example, "32"
    // expects the difference under 3.10 and 2.00 but not under 4.00.
    const char* versoes;
};

// Order within the table does not matter, because both lists are sorted before comparing. A path
// listed twice with the same mark would appear twice among the expected paths, but only once among
// the found ones, since those are deduplicated, so that test would fail.
const TDiferencaEsperada DiferencasEsperadas[] = {
    // Date-only fields (tcDat): the filler's time of day is not written.
    {"Avulsa.dEmi", "432"},
    {"Avulsa.dPag", "432"},
    {"Cobr.Dup.dVenc", "432"},
    {"Det.Prod.DI.dDesemb", "432"},
    {"Det.Prod.DI.dDi", "432"},
    {"Det.Prod.rastro.dFab", "432"},
    {"Det.Prod.rastro.dVal", "432"},
    {"Ide.dEmi", "2"},
    {"Ide.dPrevEntrega", "432"},
    {"Total.ISSQNtot.dCompet", "432"},
    {"pag.dPag", "432"},
    // The writer's rendering of the filler's texts: digits only, document numbers zero-padded.
    {"Avulsa.fone", "432"},
    {"Dest.EnderDest.fone", "432"},
    {"Det.Prod.CEST", "432"},
    {"Det.Prod.CFOP", "432"},
    {"Det.Prod.DI.CNPJ", "432"},
    {"Det.Prod.detExport.chNFe", "432"},
    {"Det.Prod.nItemPed", "432"},
    {"Emit.CNPJCPF", "432"},
    {"Emit.EnderEmit.fone", "432"},
    {"Emit.IE", "432"},
    {"Entrega.IE", "432"},
    {"Entrega.fone", "432"},
    {"Ide.NFref.RefECF.nCOO", "432"},
    {"Ide.NFref.RefECF.nECF", "432"},
    {"Ide.NFref.RefNFP.CNPJCPF", "432"},
    {"Ide.NFref.refCTe", "432"},
    {"Ide.NFref.refNFe", "432"},
    {"Retirada.IE", "432"},
    {"Retirada.fone", "432"},
    {"Transp.Transporta.CNPJCPF", "432"},
    {"Transp.Transporta.IE", "432"},
    {"Transp.retTransp.CFOP", "432"},
    {"autXML.CNPJCPF", "432"},
    // Municipality codes the IBGE table does not hold are written as abroad (9999999, EXTERIOR, EX); a
    // recipient abroad (cPais not 1058) is written with idEstrangeiro instead of CNPJ/CPF, and an exempt one
    // without IE.
    {"Dest.CNPJCPF", "432"},
    {"Dest.EnderDest.UF", "432"},
    {"Dest.EnderDest.cMun", "432"},
    {"Dest.EnderDest.xMun", "432"},
    {"Dest.IE", "432"},
    {"Entrega.UF", "432"},
    {"Entrega.cMun", "432"},
    {"Entrega.xMun", "432"},
    {"Retirada.UF", "432"},
    {"Retirada.cMun", "432"},
    {"Retirada.xMun", "432"},
    // Choices of the layout: the filler's item is a service (ISSQN instead of ICMS and II), its model is
    // neither 55 nor 65 (no IPI, no dhSaiEnt), PIS/COFINS and their ST groups take one form, IBSCBS one group
    // by CST and one presumed-credit amount, NFref one kind, agropecuario the pesticides, the debit and credit
    // note types only for those notes, and the fuel shares only for LPG and natural gas.
    {"Det.Imposto.COFINS.qBCProd", "432"},
    {"Det.Imposto.COFINS.vAliqProd", "432"},
    {"Det.Imposto.COFINSST.pCOFINS", "432"},
    {"Det.Imposto.COFINSST.vBC", "432"},
    {"Det.Imposto.IBSCBS.gAjusteCompet.competApur", "432"},
    {"Det.Imposto.IBSCBS.gAjusteCompet.vCBS", "432"},
    {"Det.Imposto.IBSCBS.gAjusteCompet.vIBS", "432"},
    {"Det.Imposto.IBSCBS.gCredPresIBSZFM.competApur", "432"},
    {"Det.Imposto.IBSCBS.gCredPresIBSZFM.tpCredPresIBSZFM", "432"},
    {"Det.Imposto.IBSCBS.gCredPresIBSZFM.vCredPresIBSZFM", "432"},
    {"Det.Imposto.IBSCBS.gCredPresOper.gCBSCredPres.vCredPres", "432"},
    {"Det.Imposto.IBSCBS.gCredPresOper.gIBSCredPres.vCredPres", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoDif.pDifCBS", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoDif.pDifIBS", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoDif.vCBSMonoDif", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoDif.vIBSMonoDif", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoPadrao.adRemCBS", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoPadrao.adRemIBS", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoPadrao.qBCMono", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoPadrao.vCBSMono", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoPadrao.vIBSMono", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoRet.adRemCBSRet", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoRet.adRemIBSRet", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoRet.qBCMonoRet", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoRet.vCBSMonoRet", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoRet.vIBSMonoRet", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoReten.adRemCBSReten", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoReten.adRemIBSReten", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoReten.qBCMonoReten", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoReten.vCBSMonoReten", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.gMonoReten.vIBSMonoReten", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.vTotCBSMonoItem", "432"},
    {"Det.Imposto.IBSCBS.gIBSCBSMono.vTotIBSMonoItem", "432"},
    {"Det.Imposto.IBSCBS.gTransfCred.vCBS", "432"},
    {"Det.Imposto.IBSCBS.gTransfCred.vIBS", "432"},
    {"Det.Imposto.ICMS.CSOSN", "432"},
    {"Det.Imposto.ICMS.CST", "432"},
    {"Det.Imposto.ICMS.UFST", "432"},
    {"Det.Imposto.ICMS.adRemICMS", "432"},
    {"Det.Imposto.ICMS.adRemICMSRet", "432"},
    {"Det.Imposto.ICMS.adRemICMSReten", "432"},
    {"Det.Imposto.ICMS.cBenefRBC", "432"},
    {"Det.Imposto.ICMS.indDeduzDeson", "432"},
    {"Det.Imposto.ICMS.modBC", "432"},
    {"Det.Imposto.ICMS.modBCST", "432"},
    {"Det.Imposto.ICMS.motDesICMS", "432"},
    {"Det.Imposto.ICMS.motDesICMSST", "432"},
    {"Det.Imposto.ICMS.motRedAdRem", "432"},
    {"Det.Imposto.ICMS.orig", "432"},
    {"Det.Imposto.ICMS.pBCOp", "432"},
    {"Det.Imposto.ICMS.pCredSN", "432"},
    {"Det.Imposto.ICMS.pDif", "432"},
    {"Det.Imposto.ICMS.pFCP", "432"},
    {"Det.Imposto.ICMS.pFCPDif", "432"},
    {"Det.Imposto.ICMS.pFCPST", "432"},
    {"Det.Imposto.ICMS.pFCPSTRet", "432"},
    {"Det.Imposto.ICMS.pICMS", "432"},
    {"Det.Imposto.ICMS.pICMSEfet", "432"},
    {"Det.Imposto.ICMS.pICMSST", "432"},
    {"Det.Imposto.ICMS.pMVAST", "432"},
    {"Det.Imposto.ICMS.pRedAdRem", "432"},
    {"Det.Imposto.ICMS.pRedBC", "432"},
    {"Det.Imposto.ICMS.pRedBCEfet", "432"},
    {"Det.Imposto.ICMS.pRedBCST", "432"},
    {"Det.Imposto.ICMS.pST", "432"},
    {"Det.Imposto.ICMS.qBCMono", "432"},
    {"Det.Imposto.ICMS.qBCMonoRet", "432"},
    {"Det.Imposto.ICMS.qBCMonoReten", "432"},
    {"Det.Imposto.ICMS.vBC", "432"},
    {"Det.Imposto.ICMS.vBCEfet", "432"},
    {"Det.Imposto.ICMS.vBCFCP", "432"},
    {"Det.Imposto.ICMS.vBCFCPST", "432"},
    {"Det.Imposto.ICMS.vBCFCPSTRet", "432"},
    {"Det.Imposto.ICMS.vBCST", "432"},
    {"Det.Imposto.ICMS.vBCSTDest", "432"},
    {"Det.Imposto.ICMS.vBCSTRet", "432"},
    {"Det.Imposto.ICMS.vCredICMSSN", "432"},
    {"Det.Imposto.ICMS.vFCP", "432"},
    {"Det.Imposto.ICMS.vFCPDif", "432"},
    {"Det.Imposto.ICMS.vFCPEfet", "432"},
    {"Det.Imposto.ICMS.vFCPST", "432"},
    {"Det.Imposto.ICMS.vFCPSTRet", "432"},
    {"Det.Imposto.ICMS.vICMS", "432"},
    {"Det.Imposto.ICMS.vICMSDeson", "432"},
    {"Det.Imposto.ICMS.vICMSDif", "432"},
    {"Det.Imposto.ICMS.vICMSEfet", "432"},
    {"Det.Imposto.ICMS.vICMSMono", "432"},
    {"Det.Imposto.ICMS.vICMSMonoDif", "432"},
    {"Det.Imposto.ICMS.vICMSMonoOp", "432"},
    {"Det.Imposto.ICMS.vICMSMonoRet", "432"},
    {"Det.Imposto.ICMS.vICMSMonoReten", "432"},
    {"Det.Imposto.ICMS.vICMSOp", "432"},
    {"Det.Imposto.ICMS.vICMSST", "432"},
    {"Det.Imposto.ICMS.vICMSSTDeson", "432"},
    {"Det.Imposto.ICMS.vICMSSTDest", "432"},
    {"Det.Imposto.ICMS.vICMSSTRet", "432"},
    {"Det.Imposto.ICMS.vICMSSubstituto", "432"},
    {"Det.Imposto.II.vBc", "432"},
    {"Det.Imposto.II.vDespAdu", "432"},
    {"Det.Imposto.II.vII", "432"},
    {"Det.Imposto.II.vIOF", "432"},
    {"Det.Imposto.IPI.CNPJProd", "432"},
    {"Det.Imposto.IPI.CST", "432"},
    {"Det.Imposto.IPI.cEnq", "432"},
    {"Det.Imposto.IPI.cSelo", "432"},
    {"Det.Imposto.IPI.clEnq", "432"},
    {"Det.Imposto.IPI.pIPI", "432"},
    {"Det.Imposto.IPI.qSelo", "432"},
    {"Det.Imposto.IPI.qUnid", "432"},
    {"Det.Imposto.IPI.vBC", "432"},
    {"Det.Imposto.IPI.vIPI", "432"},
    {"Det.Imposto.IPI.vUnid", "432"},
    {"Det.Imposto.PIS.qBCProd", "432"},
    {"Det.Imposto.PIS.vAliqProd", "432"},
    {"Det.Imposto.PISST.pPis", "432"},
    {"Det.Imposto.PISST.vBc", "432"},
    {"Det.Prod.comb.pGLP", "432"},
    {"Det.Prod.comb.pGNi", "432"},
    {"Det.Prod.comb.pGNn", "432"},
    {"Det.Prod.comb.vPart", "432"},
    {"Ide.NFref.refNFeSig", "432"},
    {"Ide.dSaiEnt", "432"},
    {"Ide.tpNFCredito", "432"},
    {"Ide.tpNFDebito", "432"},
    {"agropecuario.guiaTransito.UFGuia", "432"},
    {"agropecuario.guiaTransito.nGuia", "432"},
    {"agropecuario.guiaTransito.serieGuia", "432"},
    {"agropecuario.guiaTransito.tpGuia", "432"},
    // Fields the layout of that version does not carry.
    {"Dest.IM", "2"},
    {"Dest.idEstrangeiro", "2"},
    {"Det.Imposto.COFINSST.indSomaCOFINSST", "32"},
    {"Det.Imposto.ICMSUFDest.vBCFCPUFDest", "32"},
    {"Det.Imposto.ISSQN.cMun", "2"},
    {"Det.Imposto.ISSQN.cPais", "2"},
    {"Det.Imposto.ISSQN.cServico", "2"},
    {"Det.Imposto.ISSQN.cSitTrib", "43"},
    {"Det.Imposto.ISSQN.indISS", "2"},
    {"Det.Imposto.ISSQN.indIncentivo", "2"},
    {"Det.Imposto.ISSQN.nProcesso", "2"},
    {"Det.Imposto.ISSQN.vDeducao", "2"},
    {"Det.Imposto.ISSQN.vDescCond", "2"},
    {"Det.Imposto.ISSQN.vDescIncond", "2"},
    {"Det.Imposto.ISSQN.vISSRet", "2"},
    {"Det.Imposto.ISSQN.vOutro", "2"},
    {"Det.Imposto.PISST.indSomaPISST", "32"},
    {"Det.Prod.CNPJFab", "32"},
    {"Det.Prod.CredPresumido.Count", "32"},
    {"Det.Prod.CredPresumido.cCredPresumido", "32"},
    {"Det.Prod.CredPresumido.pCredPresumido", "32"},
    {"Det.Prod.CredPresumido.vCredPresumido", "32"},
    {"Det.Prod.DI.UFTerceiro", "2"},
    {"Det.Prod.DI.tpIntermedio", "2"},
    {"Det.Prod.DI.tpViaTransp", "2"},
    {"Det.Prod.DI.vAFRMM", "2"},
    {"Det.Prod.cBenef", "32"},
    {"Det.Prod.comb.ICMS.vBCICMS", "432"},
    {"Det.Prod.comb.ICMS.vBCICMSST", "432"},
    {"Det.Prod.comb.ICMS.vICMS", "432"},
    {"Det.Prod.comb.ICMS.vICMSST", "432"},
    {"Det.Prod.comb.ICMSCons.UFcons", "432"},
    {"Det.Prod.comb.ICMSCons.vBCICMSSTCons", "432"},
    {"Det.Prod.comb.ICMSCons.vICMSSTCons", "432"},
    {"Det.Prod.comb.ICMSInter.vBCICMSSTDest", "432"},
    {"Det.Prod.comb.ICMSInter.vICMSSTDest", "432"},
    {"Det.Prod.comb.descANP", "32"},
    {"Det.Prod.comb.pMixGN", "4"},
    {"Det.Prod.indBemMovelUsado", "32"},
    {"Det.Prod.indEscala", "32"},
    {"Det.Prod.med.cProdANVISA", "32"},
    {"Det.Prod.med.dFab", "432"},
    {"Det.Prod.med.dVal", "432"},
    {"Det.Prod.med.nLote", "4"},
    {"Det.Prod.med.qLote", "4"},
    {"Det.Prod.med.xMotivoIsencao", "32"},
    {"Det.Prod.rastro.Count", "32"},
    {"Det.Prod.rastro.cAgreg", "32"},
    {"Det.Prod.rastro.nLote", "32"},
    {"Det.Prod.rastro.qLote", "32"},
    {"Ide.hSaiEnt", "43"},
    {"Ide.idDest", "2"},
    {"Ide.indFinal", "2"},
    {"Ide.indIntermed", "32"},
    {"Ide.indPres", "2"},
    {"Total.ICMSTot.qBCMono", "32"},
    {"Total.ICMSTot.qBCMonoRet", "32"},
    {"Total.ICMSTot.qBCMonoReten", "32"},
    {"Total.ICMSTot.vFCP", "32"},
    {"Total.ICMSTot.vFCPST", "32"},
    {"Total.ICMSTot.vFCPSTRet", "32"},
    {"Total.ICMSTot.vFCPUFDest", "2"},
    {"Total.ICMSTot.vICMSDeson", "2"},
    {"Total.ICMSTot.vICMSMono", "32"},
    {"Total.ICMSTot.vICMSMonoRet", "32"},
    {"Total.ICMSTot.vICMSMonoReten", "32"},
    {"Total.ICMSTot.vICMSUFDest", "2"},
    {"Total.ICMSTot.vICMSUFRemet", "2"},
    {"Total.ICMSTot.vIPIDevol", "32"},
    {"Total.ISSQNtot.cRegTrib", "2"},
    {"Total.ISSQNtot.vDeducao", "2"},
    {"Total.ISSQNtot.vDescCond", "2"},
    {"Total.ISSQNtot.vDescIncond", "2"},
    {"Total.ISSQNtot.vISSRet", "2"},
    {"Total.ISSQNtot.vOutro", "2"},
    {"exporta.UFSaidaPais", "2"},
    {"exporta.UFembarq", "43"},
    {"exporta.xLocDespacho", "2"},
    {"exporta.xLocEmbarq", "43"},
    {"exporta.xLocExporta", "2"},
    {"infIntermed.CNPJ", "32"},
    {"infIntermed.idCadIntTran", "32"},
    {"infNFeSupl.urlChave", "32"},
    {"infRespTec.CNPJ", "32"},
    {"infRespTec.email", "32"},
    {"infRespTec.fone", "32"},
    {"infRespTec.xContato", "32"},
    {"pag.CNPJ", "2"},
    {"pag.CNPJPag", "2"},
    {"pag.CNPJReceb", "2"},
    {"pag.Count", "2"},
    {"pag.UFPag", "2"},
    {"pag.cAut", "2"},
    {"pag.idTermPag", "2"},
    {"pag.indPag", "32"},
    {"pag.tBand", "2"},
    {"pag.tPag", "2"},
    {"pag.tpIntegra", "2"},
    {"pag.vPag", "2"},
    {"pag.vTroco", "32"},
    {"pag.xPag", "2"},
    // Read as the reading rules say: indPag missing from the layout reads ipNenhum, nItem is the item's
    // position, refNFP/mod is an integer, a country left out of enderEmit is 1058, indISSRet is not read, and
    // XML_prot holds the protocol element as read.
    {"Det.Imposto.ISSQN.indISSRet", "432"},
    {"Det.Prod.nItem", "432"},
    {"Emit.EnderEmit.cPais", "432"},
    {"Ide.NFref.RefNFP.modelo", "432"},
    {"Ide.indPag", "4"},
    {"procNFe.XML_prot", "432"},
    // Never in the XML: the protocol record's own fields (paths, version, the stored document, cMsg/xMsg,
    // which a protocol rebuilt from its fields leaves out), COFINS.vBCProd, and idCSRT/hashCSRT, which the
    // writer takes from its settings.
    {"Det.Imposto.COFINS.vBCProd", "432"},
    {"infRespTec.hashCSRT", "432"},
    {"infRespTec.idCSRT", "432"},
    {"procNFe.PathNFe", "432"},
    {"procNFe.PathRetConsReciNFe", "432"},
    {"procNFe.PathRetConsSitNFe", "432"},
    {"procNFe.Versao", "432"},
    {"procNFe.XML_NFe", "432"},
    {"procNFe.cMsg", "432"},
    {"procNFe.xMsg", "432"},
};

} // namespace

// The test environment object is created before anything is filled and lives for the whole test.
// The signature is filled into the model before the first write, so the text comparison covers it
// as well.
TEST_P(IdaEVolta, EscritoLidoEEscritoDeNovoDaOMesmoTexto)
{
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe original;
    GetParam().Preencher(original);
    PreencherAssinaturaFicticia(original);
    const QByteArray primeiro = Escrever(original, GetParam());

    // The second write uses the model read back from the first document, not the original. Any
    // field the reader drops or alters therefore shows up as a change in the text.
    const auto lido = LerNFe(primeiro);
    const QByteArray segundo = Escrever(*lido, GetParam());
    // Both sides are converted to std::string so that a failure prints the two documents in full,
    // which makes the first differing character easy to find.
    EXPECT_EQ(segundo.toStdString(), primeiro.toStdString());
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so hyphens are
// removed. For example, "nfe-processada" becomes "nfeprocessada" and "nfe-200" becomes "nfe200".
INSTANTIATE_TEST_SUITE_P(TNFeXmlReader, IdaEVolta, testing::ValuesIn(DocumentosIdaEVolta()),
                         [](const testing::TestParamInfo<TDocumentoNFeTeste>& caso) {
                             QString nome = caso.param.Nome;
                             return nome.remove(u'-').toStdString();
                         });

TEST(TNFeXmlReaderIdaEVolta, ProtocoloDaAutoridadeFicaComoRecebido)
{
    TAmbienteDocumentosNFeTeste ambiente;
    const QByteArray entrada = ArquivoDeTeste(QStringLiteral("nfe/leitura/nfe-proc-autoridade.xml"));
    const auto nfe = LerNFe(entrada);
    // No CSRT settings are given here, because only the protocol is under test and not infRespTec.
    TNFeXmlWriter writer(*nfe);
    writer.GerarXml();
    const QByteArray saida = writer.Document().Xml();

    // Both protocols are compared in canonical form. That makes attribute order, quote style and
    // empty-element form irrelevant, while element content and signature bytes must still match
    // exactly.
    const QByteArray protocoloEntrada = Canonico(ProtocoloDe(entrada));
    // Without this check, a protocol missing from both documents would give two empty arrays, and
    // the equality below would pass.
    ASSERT_FALSE(protocoloEntrada.isEmpty());
    EXPECT_EQ(Canonico(ProtocoloDe(saida)).toStdString(), protocoloEntrada.toStdString());
    // These three checks pin down what the input protocol holds: an Id on infProt, a receipt time
    // with its own offset, and a signature with its namespace. The equality above then proves that
    // each of them reached the output unchanged.
    EXPECT_TRUE(protocoloEntrada.contains("<infProt Id=\"ID135180000452177\">"));
    EXPECT_TRUE(protocoloEntrada.contains("<dhRecbto>2018-01-10T14:05:40-02:00</dhRecbto>"));
    EXPECT_TRUE(protocoloEntrada.contains("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
    // The output must declare the namespace once, on nfeProc, with the version attribute and NFe
    // immediately after it.
    EXPECT_TRUE(saida.contains("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe"));
    // protNFe must follow NFe with no xmlns of its own, relying on the declaration inherited from
    // nfeProc.
    EXPECT_TRUE(saida.contains("</NFe><protNFe versao=\"4.00\">"))
        << "the protocol takes the nfeProc's namespace declaration";
}

// The whole-tree filler gives every field a value of its own, valid or not for the layout. Written
// and read back, these paths (indices left out) differ, each for the reason above its group; the
// versions column says in which layouts (4.00, 3.10, 2.00) the path differs. Every other field
// comes back as it went.
TEST(TNFeXmlReaderIdaEVolta, ModeloInteiroVoltaSalvoOsCaminhosListados)
{
    // The same full model is written under each layout in turn. Its mark character selects the
    // expected rows from DiferencasEsperadas, and SCOPED_TRACE names the version on any failure.
    for (const auto& [versao, marca] : {std::pair{4.0, '4'}, std::pair{3.1, '3'}, std::pair{2.0, '2'}}) {
        SCOPED_TRACE(versao);
        // A fresh environment and model are built on each pass, so no state from one layout's run
        // leaks into the next.
        TAmbienteDocumentosNFeTeste ambiente;
        TNFe original;
        PreencherNFe(original, 1);
        // Versao is set after the filler runs, so it replaces whatever version the filler wrote.
        // It is then the only thing that differs between passes.
        original.infNFe.Versao = versao;
        TNFeXmlWriter writer(original);
        writer.GerarXml();
        const auto lido = LerNFe(writer.Document().Xml());

        // Declared static, the regular expression is compiled once and reused by every pass. It
        // removes each "[n]", so a path like "Det[1].Prod.CFOP" would become "Det.Prod.CFOP".
        static const QRegularExpression indice(QStringLiteral("\\[\\d+\\]"));
        QStringList obtidos;
        // caminho is taken by value because QString::remove changes it in place.
        for (QString caminho : CompararNFe(original, *lido))
            obtidos.append(caminho.remove(indice));
        // Once indices are gone, the same field on several items or list entries yields the same
        // path. Deduplicating makes each path count once, matching one table row.
        obtidos.removeDuplicates();
        obtidos.sort();
        QStringList esperados;
        for (const TDiferencaEsperada& diferenca : DiferencasEsperadas) {
            // A row is expected only when its string contains this pass's mark. Under 3.10 (mark
            // '3'), "43" and "432" are selected, but "2" and "4" are not.
            if (std::strchr(diferenca.versoes, marca))
                esperados.append(QString::fromLatin1(diferenca.caminho));
        }
        esperados.sort();
        // Joining with newlines means a failure shows the missing and the extra paths one per
        // line, in sorted order.
        EXPECT_EQ(obtidos.join(u'\n').toStdString(), esperados.join(u'\n').toStdString());
    }
}

TEST(TNFeXmlReaderIdaEVolta, ProtocoloGuardadoQueNaoEhXmlEhRefeitoDosCampos)
{
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe;
    PreencherNFeProcessada(nfe);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    // The first write has no stored protocol, so this text holds the protocol built from the
    // fields.
    const QByteArray dosCampos = writer.Document().Xml();
    // An unclosed fragment is stored as the protocol, and the same writer generates again. The
    // output must then match the output built from the fields, so a stored protocol that does not
    // parse is ignored.
    nfe.procNFe.XML_prot = QStringLiteral("<protNFe><infProt>");
    writer.GerarXml();
    // Matching here also shows that GerarXml can run a second time on the same writer without
    // leaving anything from the first run in the document.
    EXPECT_EQ(writer.Document().Xml().toStdString(), dosCampos.toStdString());
}
