/*
 * Builds NF-e purchase documents for tests. NFeNaoAssinadaTeste assembles the XML from string
 * templates and a TCompraNFeTeste, deriving each item's value, the ICMS and the totals as it goes.
 * CompraNFeTeste signs that XML with TDFeSSL and the test PKI; CompraNFeXmlsecTeste signs it by
 * running the xmlsec1 command. Both pass the signed text to EmbrulharCompraTeste, which adds an
 * authorisation protocol and wraps the result in an nfeProc whenever cStat is not 0.
 * CompraCompletaTeste supplies a five-item sample purchase, and CompraCompletaAssinadaTeste signs
 * it once and keeps the result.
 */
#include "tests/support/ComprasNFeTeste.h"

#include <stdexcept>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/NFeRegistros.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/proc/TGeradorProcNFe.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"
#include "tests/support/ExternalTool.h"

namespace {

// Put in front of the document both before TDFeSSL signs it and before the xmlsec1 template is
// written.
const QString Declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

Currency valor(const QString& texto)
{
    // Both empty text and text that fromXml cannot read become a default Currency, so an optional
    // field that is missing adds nothing to a sum.
    return texto.isEmpty() ? Currency() : Currency::fromXml(texto).value_or(Currency());
}

QString dinheiro(Currency v)
{
    return v.toXml(2);
}

// Returns the text between the first `antes` and the next `depois`, or an empty string when
// `antes` is absent. When `depois` is missing, the length is negative and mid returns the rest of
// the text.
QString entre(const QString& texto, const QString& antes, const QString& depois)
{
    const qsizetype i = texto.indexOf(antes);
    if (i < 0)
        return {};
    const qsizetype inicio = i + antes.size();
    return texto.mid(inicio, texto.indexOf(depois, inicio) - inicio);
}

QString item(int n, const TItemCompraTeste& it, Currency& vProdTotal, Currency& vDescTotal, Currency& vIcms)
{
    // vProd is qCom times vUnCom, rounded to 2 places. For example, 5.0000 × 4.12345 = 20.61725
    // becomes 20.62. The running totals are passed in by reference, so each call adds its item to
    // the document's sums.
    const Currency vProd =
        Currency::multiplicarDividirABNT(valor(it.qCom), valor(it.vUnCom), Currency(1), 2);
    vProdTotal += vProd;
    vDescTotal += valor(it.vDesc);
    // cProd and xProd are escaped for XML; cEAN and NCM are inserted as given.
    QString prod = QStringLiteral("<prod><cProd>%1</cProd><cEAN>%2</cEAN><xProd>%3</xProd><NCM>%4</NCM>")
                       .arg(it.cProd.toHtmlEscaped(), it.cEAN, it.xProd.toHtmlEscaped(), it.NCM);
    if (!it.CEST.isEmpty())
        prod += QStringLiteral("<CEST>%1</CEST>").arg(it.CEST);
    // Placeholders %2, %3 and %4 appear twice, so uTrib, qTrib and vUnTrib repeat the commercial
    // unit, quantity and unit price, and cEANTrib repeats cEAN.
    prod += QStringLiteral("<CFOP>%1</CFOP><uCom>%2</uCom><qCom>%3</qCom><vUnCom>%4</vUnCom><vProd>%5</vProd>"
                           "<cEANTrib>%6</cEANTrib><uTrib>%2</uTrib><qTrib>%3</qTrib><vUnTrib>%4</vUnTrib>")
                .arg(it.CFOP, it.uCom, it.qCom, it.vUnCom, dinheiro(vProd), it.cEAN);
    if (!it.vDesc.isEmpty())
        prod += QStringLiteral("<vDesc>%1</vDesc>").arg(it.vDesc);
    prod += QStringLiteral("<indTot>1</indTot>");
    // Lote adds a fixed batch block, the same for every such item.
    if (it.Lote)
        prod += QStringLiteral("<rastro><nLote>L2026-01</nLote><qLote>10.000</qLote><dFab>2026-01-10</dFab>"
                               "<dVal>2027-01-10</dVal></rastro>");
    prod += QStringLiteral("</prod>");
    QString icms;
    // A Simples item gets CSOSN 102 and adds nothing to vIcms. Any other item pays 18% on a base
    // equal to vProd: 20.62 × 18 / 100 = 3.7116, written as 3.71.
    if (it.Simples) {
        icms = QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>");
    } else {
        const Currency v = Currency::multiplicarDividirABNT(vProd, Currency(18), Currency(100), 2);
        vIcms += v;
        icms = QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>18.00</pICMS>"
                              "<vICMS>%2</vICMS></ICMS00>")
                   .arg(dinheiro(vProd), dinheiro(v));
    }
    // IPI, PIS and COFINS are always written as the same non-taxed blocks, whatever the item.
    return QStringLiteral("<det nItem=\"%1\">").arg(n) + prod
           + QStringLiteral("<imposto><ICMS>") + icms
           + QStringLiteral("</ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
                            "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT>"
                            "</COFINS></imposto></det>");
}

QString protocolo(const TCompraNFeTeste& compra, const QString& chave, const QString& digest)
{
    // The first arg call takes two strings and fills both %1 and %2, the second %3 (in both places
    // where it appears) and the third %4. chNFe and digVal follow the document's key and digest
    // unless the purchase sets chNFeProtocolo or digValProtocolo, which lets a protocol name a
    // different key or digest than the document's.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID135260000054321\"><tpAmb>%4</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>%1</chNFe>"
                          "<dhRecbto>2026-03-02T10:01:05-03:00</dhRecbto><nProt>135260000054321</nProt>"
                          "<digVal>%2</digVal><cStat>%3</cStat><xMotivo>Situacao %3</xMotivo></infProt></protNFe>")
        .arg(compra.chNFeProtocolo.isEmpty() ? chave : compra.chNFeProtocolo,
             compra.digValProtocolo.isEmpty() ? digest : compra.digValProtocolo)
        .arg(compra.cStat)
        .arg(compra.tpAmb);
}

} // namespace

QString DhEmiCompraTeste()
{
    // Used whenever compra.dhEmi is empty. It has the same date and hour that ChaveCompraTeste
    // puts into the key.
    return QStringLiteral("2026-03-02T10:00:00-03:00");
}

TCompraNFeTeste CompraCompletaTeste()
{
    // cafe keeps every default of TItemCompraTeste.
    TCompraNFeTeste c;
    TItemCompraTeste cafe;
    TItemCompraTeste acucar;
    acucar.cProd = QStringLiteral("FOR-002");
    acucar.xProd = QStringLiteral("AÇÚCAR CRISTAL 1KG");
    acucar.NCM = QStringLiteral("17019900");
    acucar.CFOP = QStringLiteral("6102");
    acucar.qCom = QStringLiteral("5.0000");
    acucar.vUnCom = QStringLiteral("4.1234500000");
    acucar.vDesc = QStringLiteral("0.50");
    TItemCompraTeste refri;
    refri.cProd = QStringLiteral("FOR-003");
    refri.cEAN = QStringLiteral("SEM GTIN");
    refri.xProd = QStringLiteral("REFRIGERANTE 2L");
    refri.NCM = QStringLiteral("22021000");
    refri.CEST = QStringLiteral("0300700");
    refri.CFOP = QStringLiteral("5405");
    refri.qCom = QStringLiteral("12.0000");
    refri.vUnCom = QStringLiteral("6.5000000000");
    // The copy means cerveja keeps refri's cEAN and CEST and changes only the fields set below.
    TItemCompraTeste cerveja = refri;
    cerveja.cProd = QStringLiteral("FOR-004");
    cerveja.xProd = QStringLiteral("CERVEJA LATA 350ML");
    cerveja.NCM = QStringLiteral("22030000");
    cerveja.CFOP = QStringLiteral("6403");
    cerveja.qCom = QStringLiteral("24.0000");
    cerveja.vUnCom = QStringLiteral("3.2500000000");
    cerveja.Simples = true;
    TItemCompraTeste brinde;
    brinde.cProd = QStringLiteral("FOR-005");
    brinde.xProd = QStringLiteral("DISPLAY PROMOCIONAL");
    brinde.NCM = QStringLiteral("49111090");
    brinde.CFOP = QStringLiteral("5949");
    brinde.qCom = QStringLiteral("1.0000");
    brinde.vUnCom = QStringLiteral("0.0100000000");
    brinde.Lote = true;
    brinde.Simples = true;
    // The order of this list sets nItem 1 to 5 in the document.
    c.Itens = {cafe, acucar, refri, cerveja, brinde};
    c.vFrete = QStringLiteral("30.00");
    c.CNPJTransportadora = QString::fromLatin1(CNPJTransportadoraTeste);
    // The three duplicates add up to 100.00 + 100.00 + 106.13 = 306.13.
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")},
                    {QStringLiteral("002"), QStringLiteral("2026-05-01"), QStringLiteral("100.00")},
                    {QStringLiteral("003"), QStringLiteral("2026-06-01"), QStringLiteral("106.13")}};
    return c;
}

const QByteArray& CompraCompletaAssinadaTeste()
{
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // thread-safe; every later call returns the same signed bytes.
    static const QByteArray documento = CompraNFeTeste(CompraCompletaTeste());
    return documento;
}

QString ChaveCompraTeste(const TCompraNFeTeste& compra)
{
    // Uses the fixed values 35, 24681357 and 55 that the ide block writes as cUF, cNF and mod, and
    // the date 2026-03-02 10:00. The key does not follow compra.dhEmi.
    return GerarChaveAcesso(35, TDateTime::fromDateTime(QDate(2026, 3, 2), QTime(10, 0)), compra.CNPJEmitente,
                            compra.serie, compra.nNF, 1, 24681357, 55);
}

QString NFeNaoAssinadaTeste(const TCompraNFeTeste& compra)
{
    const QString chave = ChaveCompraTeste(compra);
    const QString id = QStringLiteral("NFe") + chave;
    QString det;
    Currency vProd, vDesc, vIcms;
    // Items are numbered from 1, and each call adds to vProd, vDesc and vIcms.
    for (int i = 0; i < compra.Itens.size(); ++i)
        det += item(i + 1, compra.Itens[i], vProd, vDesc, vIcms);
    const Currency vFrete = valor(compra.vFrete);
    const Currency vST = valor(compra.vST), vSeg = valor(compra.vSeg), vIPI = valor(compra.vIPI),
                   vOutro = valor(compra.vOutro);
    // vNF is vProd minus the discounts plus ST, freight, insurance, IPI and other charges; ICMS is
    // not added. For example, one item of 20.62 with a 0.50 discount and 30.00 freight gives
    // 50.12.
    const Currency vNF = vProd - vDesc + vST + vFrete + vSeg + vIPI + vOutro;
    // The transporta block is written only when a carrier CNPJ is set.
    QString transp = QStringLiteral("<transp><modFrete>%1</modFrete>").arg(compra.modFrete);
    if (!compra.CNPJTransportadora.isEmpty())
        transp += QStringLiteral("<transporta><CNPJ>%1</CNPJ><xNome>TRANSPORTES RÁPIDOS LTDA</xNome><IE>222333444555</IE>"
                                 "<xEnder>AV DAS NAÇÕES 500</xEnder><xMun>CAMPINAS</xMun><UF>SP</UF></transporta>")
                      .arg(compra.CNPJTransportadora);
    transp += QStringLiteral("</transp>");
    QString cobr;
    // cobr is written only when there are duplicates. The invoice's vOrig and vLiq both equal vNF
    // with a zero discount, while the duplicates are copied as given and not checked against vNF.
    if (!compra.Duplicatas.isEmpty()) {
        cobr = QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>%2</vOrig><vDesc>0.00</vDesc><vLiq>%2</vLiq></fat>")
                   .arg(compra.nNF)
                   .arg(dinheiro(vNF));
        for (const TDuplicataTeste& d : compra.Duplicatas)
            cobr += QStringLiteral("<dup><nDup>%1</nDup><dVenc>%2</dVenc><vDup>%3</vDup></dup>").arg(d.nDup, d.dVenc, d.vDup);
        cobr += QStringLiteral("</cobr>");
    }
    // Each single-string arg fills the lowest placeholder still unfilled: id goes to %1, serie to
    // %2 and nNF to %3. The two-string call fills %4 with the emission time and %5 with the key's
    // last digit as cDV; then tpAmb, tpNF and finNFe fill %6, %7 and %8. An 11-character emitter
    // document is tagged CPF, any other length CNPJ. indIEDest is 9 without an IE and 1 with one.
    // The Signature block has empty DigestValue, SignatureValue and X509Certificate nodes, and its
    // Reference points at "#NFe<key>", the Id of infNFe.
    return QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"%1\"><ide>"
                          "<cUF>35</cUF><cNF>24681357</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod>"
                          "<serie>%2</serie><nNF>%3</nNF><dhEmi>%4</dhEmi><tpNF>%7</tpNF><idDest>1</idDest>"
                          "<cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%5</cDV><tpAmb>%6</tpAmb>"
                          "<finNFe>%8</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi>"
                          "<verProc>ERP 1.0</verProc></ide>")
               .arg(id)
               .arg(compra.serie)
               .arg(compra.nNF)
               .arg(compra.dhEmi.isEmpty() ? DhEmiCompraTeste() : compra.dhEmi, chave.right(1))
               .arg(compra.tpAmb)
               .arg(compra.tpNF)
               .arg(compra.finNFe)
           + QStringLiteral("<emit><%3>%1</%3><xNome>%2</xNome><xFant>EXEMPLO</xFant><enderEmit>"
                            "<xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xCpl>GALPÃO 2</xCpl><xBairro>BRÁS</xBairro>"
                            "<cMun>3550308</cMun><xMun>SÃO PAULO</xMun><UF>SP</UF><CEP>03001000</CEP><cPais>1058</cPais>"
                            "<xPais>BRASIL</xPais><fone>1133334444</fone></enderEmit><IE>123456789012</IE><CRT>3</CRT>"
                            "</emit>")
                 .arg(compra.CNPJEmitente, compra.xNomeEmitente.toHtmlEscaped(),
                      compra.CNPJEmitente.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"))
           + QStringLiteral("<dest><CNPJ>%1</CNPJ><xNome>LOJA MODELO LTDA</xNome><enderDest><xLgr>RUA A</xLgr>"
                            "<nro>1</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
                            "<CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderDest>"
                            "<indIEDest>%2</indIEDest>%3</dest>")
                 .arg(compra.CNPJDestinatario, compra.IEDestinatario.isEmpty() ? QStringLiteral("9") : QStringLiteral("1"),
                      compra.IEDestinatario.isEmpty() ? QString()
                                                      : QStringLiteral("<IE>%1</IE>").arg(compra.IEDestinatario))
           + det
           + QStringLiteral("<total><ICMSTot><vBC>%1</vBC><vICMS>%1</vICMS><vICMSDeson>0.00</vICMSDeson>"
                            "<vFCP>0.00</vFCP><vBCST>%6</vBCST><vST>%6</vST><vFCPST>0.00</vFCPST>"
                            "<vFCPSTRet>0.00</vFCPSTRet><vProd>%2</vProd><vFrete>%3</vFrete><vSeg>%7</vSeg>"
                            "<vDesc>%4</vDesc><vII>0.00</vII><vIPI>%8</vIPI><vIPIDevol>0.00</vIPIDevol>"
                            "<vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>%9</vOutro><vNF>%5</vNF></ICMSTot>"
                            "</total>")
                 .arg(dinheiro(vIcms), dinheiro(vProd), dinheiro(vFrete), dinheiro(vDesc), dinheiro(vNF), dinheiro(vST),
                      dinheiro(vSeg), dinheiro(vIPI), dinheiro(vOutro))
           + transp + cobr
           + QStringLiteral("<pag><detPag><tPag>15</tPag><vPag>%1</vPag></detPag></pag></infNFe>").arg(dinheiro(vNF))
           + QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                            "<Reference URI=\"#%1\"><Transforms>"
                            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
                            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/>"
                            "</Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/>"
                            "</X509Data></KeyInfo></Signature></NFe>")
                 .arg(id);
}

QByteArray EmbrulharCompraTeste(const QString& nfeAssinada, const TCompraNFeTeste& compra)
{
    // With cStat 0, the signed NFe is returned on its own, without a protocol or nfeProc.
    if (compra.cStat == 0)
        return nfeAssinada.toUtf8();
    TProcNFe proc;
    proc.Versao = QStringLiteral("4.00");
    proc.XML_NFe = nfeAssinada;
    // The protocol's default digest is the one the signer wrote into the document, read between
    // the DigestValue tags with surrounding whitespace removed.
    proc.XML_prot = protocolo(compra, ChaveCompraTeste(compra),
                              entre(nfeAssinada, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>")).trimmed());
    TGeradorProcNFe gerador(proc);
    // A failed wrap throws, so a test never receives half a document.
    if (!gerador.GerarXML())
        throw std::runtime_error("nfeProc de compra não gerado");
    return gerador.Gerador().ArquivoFormatoXML.toUtf8();
}

QByteArray CompraNFeTeste(const TCompraNFeTeste& compra)
{
    TDFeSSL ssl;
    // The certificate is chosen by compra.Assinante, and all certificates share the test password.
    // Assinar is told that the document element is NFe and that the signed element is infNFe.
    ssl.setArquivoPFX(TestPki::instance().pfx(compra.Assinante));
    ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
    const QString assinado =
        ssl.Assinar(Declaracao + NFeNaoAssinadaTeste(compra), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    return EmbrulharCompraTeste(assinado, compra);
}

QByteArray CompraNFeXmlsecTeste(const TCompraNFeTeste& compra)
{
    // QTemporaryDir deletes the folder and both files when the function returns.
    QTemporaryDir pasta;
    const QString modelo = pasta.filePath(QStringLiteral("modelo.xml"));
    const QString saida = pasta.filePath(QStringLiteral("assinado.xml"));
    QFile arquivo(modelo);
    // Writes the unsigned template that xmlsec1 fills in.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write((Declaracao + NFeNaoAssinadaTeste(compra)).toUtf8()) < 0)
        throw std::runtime_error("modelo não gravado");
    arquivo.close();
    // --id-attr:Id declares infNFe's Id as an ID attribute in the NF-e namespace, so that the
    // Reference URI "#NFe<key>" resolves to it.
    const ToolResult r = runTool(QStringLiteral("xmlsec1"),
                                 {QStringLiteral("--sign"), QStringLiteral("--pkcs12"),
                                  TestPki::instance().pfx(compra.Assinante), QStringLiteral("--pwd"),
                                  QString::fromLatin1(TestPki::SENHA), QStringLiteral("--id-attr:Id"),
                                  QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), QStringLiteral("--output"),
                                  saida, modelo});
    // The exception carries xmlsec1's error text.
    if (!r.ok())
        throw std::runtime_error("xmlsec1 --sign: " + r.errors.toStdString());
    QFile assinado(saida);
    if (!assinado.open(QIODevice::ReadOnly))
        throw std::runtime_error("saída do xmlsec1 não lida");
    // Goes through the same wrapping as CompraNFeTeste, so the two signers produce documents of
    // the same shape.
    return EmbrulharCompraTeste(QString::fromUtf8(assinado.readAll()), compra);
}
