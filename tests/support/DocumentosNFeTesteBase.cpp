/*
 * Builds the shared pieces of the test NF-e and NFC-e: a fixed header and emitter, a fixed
 * recipient, items whose vProd comes from quantity times unit value, PIS/COFINS at fixed rates,
 * ICMS totals summed from the items, a cash payment, the access key and the NFC-e QR codes.
 * Everything works on one TNFe, and the order of calls matters. PreencherCabecalho must come
 * first, because ChaveDoModelo reads ide and the emitter's CNPJ and GruposFinais overrides
 * indIntermed. Items and their taxes must be complete before TotalizarICMS. QrCodeVersao1 reads
 * vNF and vICMS, so it must run after the totals.
 */
#include "tests/support/DocumentosNFeTesteBase.h"

#include <QCryptographicHash>
#include <QDate>
#include <QTime>

#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/FusoHorario.h"

namespace documentos_nfe_teste {

namespace {

// The NFC-e security code (CSC) of the test company and its identifier.
constexpr const char* CSC = "0123456789ABCDEF0123456789ABCDEF";
// In the version 2 QR code this appears as the plain number "1". In version 1 it is padded to six
// digits, "000001".
constexpr int IdCSC = 1;

// Hashes the UTF-8 bytes with SHA-1 and gives 40 uppercase hex digits. Both QR versions hash their
// parameter text with the CSC appended.
QString Sha1Hex(const QString& texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// Gives lowercase hex of the UTF-8 bytes, two digits per byte; for example "A" becomes "41".
QString Hex(const QString& texto)
{
    return QString::fromLatin1(texto.toUtf8().toHex());
}

// Sums `campo` of every item's ICMS.
template <class F>
Currency SomaItens(const TNFe& NFe, F campo)
{
    // With no items the sum is the default-constructed Currency. An item added after a call is not
    // counted.
    Currency soma;
    for (int i = 0; i < NFe.Det.Count(); ++i)
        soma += campo(NFe.Det[i]);
    return soma;
}

} // namespace

// Callers pass fixed literals in point form, such as "1.65" or "125.500".
Currency M(const char* texto)
{
    return *Currency::fromXml(QString::fromLatin1(texto));
}

// Seconds are always zero. Hour and minute default to midnight in the header's declaration.
TDateTime Data(int ano, int mes, int dia, int hora, int minuto)
{
    return TDateTime::fromDateTime(QDate(ano, mes, dia), QTime(hora, minuto));
}

// Model 65 changes several fields together: no exit date, an in-state destination, NFC-e printing,
// homologation and Simples Nacional. Any other model number gets the model 55 values: interstate,
// portrait printing, production and normal regime.
void PreencherCabecalho(TNFe& NFe, int modelo, double versao, int nNF)
{
    const bool nfce = modelo == 65;
    NFe.infNFe.Versao = versao;

    TIde& ide = NFe.Ide;
    ide.cUF = 41;
    // A fixed numeric code keeps the access key, and so every QR hash, the same from run to run.
    ide.cNF = 28190697;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.indPag = TnfIndicadorPagamento::ipVista;
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = nNF;
    // ChaveDoModelo and QrCodeVersao1 both read this date. Changing it changes the key and the QR
    // text of every document.
    ide.dEmi = Data(2026, 1, 15, 10, 30);
    if (!nfce) {
        ide.dSaiEnt = Data(2026, 1, 15, 11, 0);
        ide.hSaiEnt = TDateTime::fromTime(QTime(11, 0));
    }
    ide.tpNF = TTipoNFe::tnSaida;
    // The interstate choice matches the recipient of PreencherDestinatario, with the emitter in PR
    // and the recipient in SP.
    ide.idDest = nfce ? TnfDestinoOperacao::doInterna : TnfDestinoOperacao::doInterestadual;
    ide.cMunFG = 4106902;
    ide.tpImp = nfce ? TFisTipoImpressao::tiNFCe : TFisTipoImpressao::tiRetrato;
    ide.tpEmis = TFisTipoEmissao::teNormal;
    ide.tpAmb = nfce ? TFisTipoAmbiente::taHomologacao : TFisTipoAmbiente::taProducao;
    ide.finNFe = TnfFinalidadeNFe::fnNormal;
    ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.indIntermed = TindIntermed::iiOperacaoSemIntermediador;
    ide.procEmi = TFisProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Zavo 6.0.1");

    TEmit& emit = NFe.Emit;
    emit.CNPJCPF = QStringLiteral("78393592000146");
    emit.xNome = QStringLiteral("ZAVO COMERCIO DE UTILIDADES LTDA");
    emit.xFant = QStringLiteral("ZAVO UTILIDADES");
    emit.EnderEmit.xLgr = QStringLiteral("RUA XV DE NOVEMBRO");
    emit.EnderEmit.nro = QStringLiteral("1000");
    emit.EnderEmit.xCpl = QStringLiteral("LOJA 2");
    emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    emit.EnderEmit.cMun = 4106902;
    emit.EnderEmit.xMun = QStringLiteral("CURITIBA");
    emit.EnderEmit.UF = QStringLiteral("PR");
    emit.EnderEmit.CEP = 80020310;
    emit.EnderEmit.fone = QStringLiteral("4133334444");
    emit.IE = QStringLiteral("1234567850");
    emit.CRT = nfce ? TnfCRT::crtSimplesNacional : TnfCRT::crtRegimeNormal;
}

void PreencherDestinatario(TNFe& NFe)
{
    TDest& dest = NFe.Dest;
    dest.CNPJCPF = QStringLiteral("11222333000181");
    dest.xNome = QStringLiteral("CLIENTE EXEMPLO SERVICOS LTDA");
    dest.EnderDest.xLgr = QStringLiteral("AVENIDA PAULISTA");
    dest.EnderDest.nro = QStringLiteral("1578");
    dest.EnderDest.xBairro = QStringLiteral("BELA VISTA");
    dest.EnderDest.cMun = 3550308;
    dest.EnderDest.xMun = QStringLiteral("SAO PAULO");
    dest.EnderDest.UF = QStringLiteral("SP");
    dest.EnderDest.CEP = 1310200;
    dest.EnderDest.fone = QStringLiteral("1132223333");
    dest.indIEDest = TindIEDest::inNaoContribuinte;
    dest.Email = QStringLiteral("compras@cliente.com.br");
}

TDetCollectionItem& NovoItem(TNFe& NFe, const QString& xProd, const QString& CFOP, const char* qCom,
                             const char* vUnCom, const char* NCM)
{
    // New() appends first, so Count() is already the new item's 1-based number. The first item
    // gets nItem 1 and cProd "P0001".
    TDetCollectionItem& item = NFe.Det.New();
    TProd& prod = item.Prod;
    prod.nItem = NFe.Det.Count();
    prod.cProd = QStringLiteral("P%1").arg(prod.nItem, 4, 10, QLatin1Char('0'));
    prod.xProd = xProd;
    prod.NCM = QString::fromLatin1(NCM);
    prod.CFOP = CFOP;
    prod.uCom = QStringLiteral("UN");
    prod.qCom = M(qCom);
    // vUnCom is stored as a double, but vProd is computed from the Currency parse of the same
    // text. For example, qCom "2" and vUnCom "10.50" give vProd 21.00.
    prod.vUnCom = M(vUnCom).toDouble();
    prod.vProd = (prod.qCom * M(vUnCom)).arredondarABNT(2);
    // The taxable unit, quantity and unit value copy the commercial ones, so the item has a single
    // unit.
    prod.uTrib = prod.uCom;
    prod.qTrib = prod.qCom;
    prod.vUnTrib = prod.vUnCom;
    prod.IndTot = TnfIndicadorTotal::itSomaTotalNFe;
    return item;
}

// Reads vProd, so call it only after NovoItem and after any later change to the item's value. For
// vProd 100.00 it gives PIS 1.65 and COFINS 7.60.
void PisCofinsAliquota(TDetCollectionItem& Item)
{
    const Currency base = Item.Prod.vProd;
    TPIS& pis = Item.Imposto.PIS;
    pis.CST = TCSTPis::pis01;
    pis.vBC = base;
    pis.pPIS = M("1.65");
    pis.vPIS = (base * pis.pPIS / 100).arredondarABNT(2);
    TCOFINS& cofins = Item.Imposto.COFINS;
    cofins.CST = TCSTCofins::cof01;
    cofins.vBC = base;
    cofins.pCOFINS = M("7.60");
    cofins.vCOFINS = (base * cofins.pCOFINS / 100).arredondarABNT(2);
}

void TotalizarICMS(TNFe& NFe)
{
    // Call this once every item and all its taxes are final, because the totals are only copied
    // here and are not kept up to date.
    TICMSTot& t = NFe.Total.ICMSTot;
    using I = const TDetCollectionItem&;
    t.vBC = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vBC; });
    t.vICMS = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vICMS; });
    t.vICMSDeson = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vICMSDeson; });
    t.vFCPUFDest = SomaItens(NFe, [](I i) { return i.Imposto.ICMSUFDest.vFCPUFDest; });
    t.vICMSUFDest = SomaItens(NFe, [](I i) { return i.Imposto.ICMSUFDest.vICMSUFDest; });
    t.vICMSUFRemet = SomaItens(NFe, [](I i) { return i.Imposto.ICMSUFDest.vICMSUFRemet; });
    t.vFCP = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vFCP; });
    t.vBCST = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vBCST; });
    t.vST = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vICMSST; });
    t.vFCPST = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vFCPST; });
    t.vFCPSTRet = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vFCPSTRet; });
    t.qBCMono = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.qBCMono; });
    t.vICMSMono = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vICMSMono; });
    t.qBCMonoReten = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.qBCMonoReten; });
    t.vICMSMonoReten = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vICMSMonoReten; });
    t.qBCMonoRet = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.qBCMonoRet; });
    t.vICMSMonoRet = SomaItens(NFe, [](I i) { return i.Imposto.ICMS.vICMSMonoRet; });
    t.vProd = SomaItens(NFe, [](I i) { return i.Prod.vProd; });
    t.vFrete = SomaItens(NFe, [](I i) { return i.Prod.vFrete; });
    t.vSeg = SomaItens(NFe, [](I i) { return i.Prod.vSeg; });
    t.vDesc = SomaItens(NFe, [](I i) { return i.Prod.vDesc; });
    t.vII = SomaItens(NFe, [](I i) { return i.Imposto.II.vII; });
    t.vIPI = SomaItens(NFe, [](I i) { return i.Imposto.IPI.vIPI; });
    t.vIPIDevol = SomaItens(NFe, [](I i) { return i.vIPIDevol; });
    t.vPIS = SomaItens(NFe, [](I i) { return i.Imposto.PIS.vPIS; });
    t.vCOFINS = SomaItens(NFe, [](I i) { return i.Imposto.COFINS.vCOFINS; });
    t.vOutro = SomaItens(NFe, [](I i) { return i.Prod.vOutro; });
    t.vTotTrib = SomaItens(NFe, [](I i) { return i.Imposto.vTotTrib; });
    // vNF adds the ST, FCP-ST, freight, insurance, other costs, II, IPI and returned IPI, and
    // subtracts the discount and the desonerated ICMS. It does not add vICMS or vFCP. For example,
    // vProd 100.00, vDesc 10.00 and vFrete 5.00 give vNF 95.00.
    t.vNF = t.vProd - t.vDesc - t.vICMSDeson + t.vST + t.vFCPST + t.vFrete + t.vSeg + t.vOutro + t.vII + t.vIPI
            + t.vIPIDevol;
}

void PagamentoDinheiro(TNFe& NFe, Currency valor)
{
    // Each call appends another payment. Calling it twice gives two cash entries.
    TpagCollectionItem& pag = NFe.pag.New();
    pag.indPag = TnfIndicadorPagamento::ipVista;
    pag.tPag = TnfFormaPagamento::fpDinheiro;
    pag.vPag = valor;
}

QString ChaveDoModelo(const TNFe& NFe)
{
    const TIde& ide = NFe.Ide;
    // tpEmis is turned into its text code and then into an integer, so the key uses the same digit
    // the writer writes.
    return GerarChaveAcesso(ide.cUF, ide.dEmi, NFe.Emit.CNPJCPF, ide.serie, ide.nNF,
                            TipoEmissaoToStr(ide.tpEmis).toInt(), ide.cNF, ide.modelo);
}

void QrCodeVersao2(TNFe& NFe)
{
    // The parameters are the key, "2", the environment code and the CSC id, separated by "|". The
    // hash covers these parameters followed by the CSC, and the final text is the address, then
    // the parameters, then "|" and the hash.
    const QString parametros = QStringLiteral("%1|2|%2|%3")
                                   .arg(ChaveDoModelo(NFe), TpAmbToStr(NFe.Ide.tpAmb))
                                   .arg(IdCSC);
    NFe.infNFeSupl.qrCode = QStringLiteral("https://www.fazenda.pr.gov.br/nfce/qrcode?p=%1|%2")
                                .arg(parametros, Sha1Hex(parametros + QString::fromLatin1(CSC)));
    NFe.infNFeSupl.urlChave = QStringLiteral("www.fazenda.pr.gov.br/nfce/consulta");
}

void QrCodeVersao1(TNFe& NFe)
{
    // The emission date with its time zone and the placeholder digest are hex-encoded. vNF and
    // vICMS are written with two decimals, so this must run after TotalizarICMS. The digest is the
    // same value PreencherAssinaturaFicticia puts in the signature.
    const QString parametros =
        QStringLiteral("chNFe=%1&nVersao=100&tpAmb=%2&dhEmi=%3&vNF=%4&vICMS=%5&digVal=%6&cIdToken=%7")
            .arg(ChaveDoModelo(NFe), TpAmbToStr(NFe.Ide.tpAmb),
                 Hex(DataHoraComFusoParaTextoXml(NFe.Ide.dEmi, NFe.Ide.cUF)),
                 NFe.Total.ICMSTot.vNF.toXml(2), NFe.Total.ICMSTot.vICMS.toXml(2),
                 Hex(QString::fromLatin1(DigestValueFicticio)), QStringLiteral("%1").arg(IdCSC, 6, 10, QLatin1Char('0')));
    // Here the hash is appended as its own query parameter, cHashQRCode, not after a "|" as in
    // version 2.
    NFe.infNFeSupl.qrCode = QStringLiteral("http://www.fazenda.pr.gov.br/nfce/qrcode?%1&cHashQRCode=%2")
                                .arg(parametros, Sha1Hex(parametros + QString::fromLatin1(CSC)));
}

void TransporteCompleto(TNFe& NFe)
{
    TTransp& transp = NFe.Transp;
    transp.modFrete = TnfModalidadeFrete::mfContaEmitente;
    transp.Transporta.CNPJCPF = QStringLiteral("12345678000195");
    transp.Transporta.xNome = QStringLiteral("TRANSPORTADORA RAPIDA LTDA");
    transp.Transporta.IE = QStringLiteral("9012345663");
    transp.Transporta.xEnder = QStringLiteral("RODOVIA BR 116, KM 100");
    transp.Transporta.xMun = QStringLiteral("CURITIBA");
    transp.Transporta.UF = QStringLiteral("PR");

    // The retained values agree with each other: a 300.00 base at 12.00 percent gives 36.00.
    transp.retTransp.vServ = M("300.00");
    transp.retTransp.vBCRet = M("300.00");
    transp.retTransp.pICMSRet = M("12.00");
    transp.retTransp.vICMSRet = M("36.00");
    transp.retTransp.CFOP = QStringLiteral("5352");
    transp.retTransp.cMunFG = 4106902;

    transp.veicTransp.placa = QStringLiteral("ABC1D23");
    transp.veicTransp.UF = QStringLiteral("PR");
    transp.veicTransp.RNTC = QStringLiteral("12345678");
    // Two trailers, each with the same UF and RNTC.
    const char* placas[] = {"DEF4G56", "HIJ7K89"};
    for (const char* placa : placas) {
        TReboqueCollectionItem& reboque = transp.Reboque.New();
        reboque.placa = QString::fromLatin1(placa);
        reboque.UF = QStringLiteral("PR");
        reboque.RNTC = QStringLiteral("87654321");
    }

    // The values scale with v. Volume 1 has qVol 10, pesoL 125.500 and seals LACRE-11 and
    // LACRE-12. Volume 2 has qVol 20, pesoL 251.000 and seals LACRE-21 and LACRE-22.
    for (int v = 1; v <= 2; ++v) {
        TVolCollectionItem& vol = transp.Vol.New();
        vol.qVol = 10 * v;
        vol.esp = QStringLiteral("CAIXA");
        vol.marca = QStringLiteral("ZAVO");
        vol.nVol = QStringLiteral("V%1").arg(v);
        vol.pesoL = M("125.500") * v;
        vol.pesoB = M("130.750") * v;
        for (int l = 1; l <= 2; ++l)
            vol.Lacres.New().nLacre = QStringLiteral("LACRE-%1%2").arg(v).arg(l);
    }
}

void GruposFinais(TNFe& NFe)
{
    // This overrides the "without intermediary" value set by PreencherCabecalho, so the
    // infIntermed group that follows agrees with ide. It must therefore run after the header.
    NFe.Ide.indIntermed = TindIntermed::iiOperacaoComIntermediador;
    NFe.infIntermed.CNPJ = QStringLiteral("45678901000175");
    NFe.infIntermed.idCadIntTran = QStringLiteral("LOJA-ZAVO-OFICIAL");

    TInfAdic& adic = NFe.InfAdic;
    adic.infAdFisco = QStringLiteral("ICMS RECOLHIDO CONFORME REGULAMENTO");
    adic.infCpl = QStringLiteral("PEDIDO 4512. ENTREGA EM HORARIO COMERCIAL.");
    TobsContCollectionItem& cont = adic.obsCont.New();
    cont.xCampo = QStringLiteral("Vendedor");
    cont.xTexto = QStringLiteral("MARIA");
    TobsContCollectionItem& cont2 = adic.obsCont.New();
    cont2.xCampo = QStringLiteral("Loja");
    cont2.xTexto = QStringLiteral("CENTRO");
    TobsFiscoCollectionItem& fisco = adic.obsFisco.New();
    fisco.xCampo = QStringLiteral("Regime");
    fisco.xTexto = QStringLiteral("ESPECIAL 123");
    TprocRefCollectionItem& proc = adic.procRef.New();
    proc.nProc = QStringLiteral("2025/000123");
    proc.indProc = TnfIndicadorProcesso::ipSEFAZ;
    proc.tpAto = TtpAto::taTermoAcordo;
    TprocRefCollectionItem& proc2 = adic.procRef.New();
    proc2.nProc = QStringLiteral("5001234-56.2025.4.04.7000");
    proc2.indProc = TnfIndicadorProcesso::ipJusticaFederal;

    NFe.exporta.UFSaidaPais = QStringLiteral("PR");
    NFe.exporta.xLocExporta = QStringLiteral("PORTO DE PARANAGUA");
    NFe.exporta.xLocDespacho = QStringLiteral("RECINTO ALFANDEGADO");

    NFe.compra.xNEmp = QStringLiteral("2026NE000123");
    NFe.compra.xPed = QStringLiteral("PED-4512");
    NFe.compra.xCont = QStringLiteral("CONTRATO 77/2025");

    Tcana& cana = NFe.cana;
    cana.safra = QStringLiteral("2025/2026");
    cana.ref = QStringLiteral("01/2026");
    // Day 1 supplies 1250.5 and day 2 supplies 2501.0, which sum to qTotMes 3751.5. Adding qTotAnt
    // 10000.25 gives qTotGer 13751.75. These totals are typed in by hand, so they must be kept in
    // line if the days change.
    for (int dia = 1; dia <= 2; ++dia) {
        TForDiaCollectionItem& forDia = cana.fordia.New();
        forDia.dia = dia;
        forDia.qtde = M("1250.5") * dia;
    }
    cana.qTotMes = 3751.5;
    cana.qTotAnt = 10000.25;
    cana.qTotGer = 13751.75;
    TDeducCollectionItem& deduc = cana.deduc.New();
    deduc.xDed = QStringLiteral("TAXA DE TRANSPORTE");
    deduc.vDed = M("150.00");
    // vLiqFor is vFor minus vTotDed: 45000.00 minus 150.00 gives 44850.00, and vTotDed equals the
    // single deduction.
    cana.vFor = M("45000.00");
    cana.vTotDed = M("150.00");
    cana.vLiqFor = M("44850.00");

    NFe.infRespTec.CNPJ = QStringLiteral("98765432000198");
    NFe.infRespTec.xContato = QStringLiteral("SUPORTE ZAVO");
    NFe.infRespTec.email = QStringLiteral("suporte@zavo.com.br");
    NFe.infRespTec.fone = QStringLiteral("4130001000");
}

} // namespace documentos_nfe_teste
