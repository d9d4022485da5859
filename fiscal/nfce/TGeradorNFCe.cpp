#include "fiscal/nfce/TGeradorNFCe.h"

#include <memory>
#include <optional>

#include <QStringList>

#include "core/ItemDaVenda.h"
#include "core/TCompraItemFiscal.h"
#include "core/TDadosEmpresa.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TSerieFiscal.h"
#include "core/TUtilitarios.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"
#include "pos/pagamento/GerarParcelas.h"
#include "pos/pagamento/TRegistraPgtPDV.h"

namespace {

using GeracaoDFe::Digitos;
using GeracaoDFe::Inteiro;

// A row of an edit buffer read by column name, for the reform columns.
struct LinhaEditBuffer
{
    const EditBuffer& e;
    [[nodiscard]] Field field(const QString& coluna) const { return e.field(coluna); }
};

} // namespace

void AplicarTributosDANFCe(TFisDFeDANFeReport* ADANFE, const TTributosDANFCe& ATributos)
{
    TOpcoesDANFCe* opcoes = nullptr;
    if (auto* escpos = dynamic_cast<TFisNFeDANFeESCPOS*>(ADANFE))
        opcoes = &escpos->Opcoes;
    else if (auto* relatorio = dynamic_cast<TFisNFeDANFCEFR*>(ADANFE))
        opcoes = &relatorio->Opcoes;
    if (!opcoes)
        return;
    // Figures that no build gave (a document read back from its file) are not printed as zeros:
    // the DANFCe shows the document's own total of approximate taxes instead.
    opcoes->ImprimirTributos = !ATributos.Fonte.isEmpty();
    opcoes->vTribFed = ATributos.Federal;
    opcoes->vTribEst = ATributos.Estadual;
    opcoes->vTribMun = ATributos.Municipal;
    opcoes->FonteTributos = ATributos.Fonte;
    opcoes->ChaveTributos = ATributos.Chave;
}

TGeradorNFCe::TGeradorNFCe(TFisNFe& AFisNFe, const Registros::TClienteRecord& AmCliente, const TDadosEmpresa& AEmpresa,
                           const TDadosTerminal& ATerminal, EditBuffer& AQryVenda, EditBuffer& AQryVendaItem,
                           Query& AQryGetCartao)
    : FFisNFe(AFisNFe)
    , mCliente(AmCliente)
    , FEmpresa(AEmpresa)
    , FTerminal(ATerminal)
    , FQryVenda(AQryVenda)
    , FQryVendaItem(AQryVendaItem)
    , FQryGetCartao(AQryGetCartao)
{
}

void TGeradorNFCe::GerarNFCe(int ANumero, bool AContingencia, int ACodigoNumerico)
{
    TGeralConfNFe& geral = FFisNFe.Configuracoes().Geral();
    const int versaoQR = FTerminal.NFCE_QRCODE;
    if (versaoQR < 0 || versaoQR > 3)
        throw InvalidArgumentError(QStringLiteral("Versão do QR-Code inválida: %1").arg(versaoQR));
    const auto versao = static_cast<TnfVersaoQrCode>(versaoQR);
    geral.setVersaoQRCode(versao);

    if (!FQryVenda.isEditing())
        FQryVenda.edit();
    FQryVenda.setValue(QStringLiteral("NUMERO_NOTAFISCAL"), ANumero);
    FQryVenda.post();

    TNotasFiscais& notas = FFisNFe.NotasFiscais();
    notas.Clear();
    TNFe& nfe = notas.Add().NFe();
    FReforma = GeracaoDFe::TSomaReforma();
    FTributos = TTributosDANFCe();
    FItensSemRetido.clear();

    // Identification.
    // Now in the time zone the document is written in.
    const TDateTime agora = AgoraNoFusoHorario(FFisNFe.Configuracoes().WebServices().TimeZoneConf(), FEmpresa.END_UF);
    TIde& ide = nfe.Ide;
    ide.natOp = QStringLiteral("VENDA CONSUMIDOR");
    ide.modelo = 65;
    ide.serie = TSerieFiscal::DoDocumento(FQryVenda.field(QStringLiteral("SERIE")).asString(), FEmpresa.NFCE_SERIE);
    ide.nNF = ANumero;
    ide.cNF = ACodigoNumerico > 0 ? ACodigoNumerico : GeracaoDFe::CodigoNumericoChave(ANumero);
    ide.dEmi = agora;
    // An NFC-e carries no exit date: the authority refuses one.
    ide.tpNF = TTipoNFe::tnSaida;
    ide.verProc = QStringLiteral("Zavo 6.0.1.0");
    ide.cUF = SiglaUFParaCodigo(FEmpresa.END_UF.trimmed().toUpper());
    ide.cMunFG = FEmpresa.END_IDCIDADE;
    ide.finNFe = TnfFinalidadeNFe::fnNormal;
    ide.tpImp = TFisTipoImpressao::tiNFCe;
    ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.tpAmb = TConfiguracaoFiscal::ExigirAmbiente(FEmpresa);
    if (AContingencia) {
        ide.tpEmis = TFisTipoEmissao::teOffLine;
        ide.dhCont = agora;
        ide.xJust = QStringLiteral("ERRO ACESSO WEBSERVICE");
    } else {
        ide.tpEmis = TFisTipoEmissao::teNormal;
    }
    nfe.Transp.modFrete = TnfModalidadeFrete::mfSemFrete;
    geral.setFormaEmissao(ide.tpEmis);
    FContigencia = AContingencia;

    // Issuer.
    TEmit& emit = nfe.Emit;
    GeracaoDFe::PreencherEmitente(emit, FEmpresa);
    emit.EnderEmit.cPais = 1058;
    emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    emit.CNAE = FEmpresa.ATIVIDADE_CNAE;
    bool crtOk = false;
    emit.CRT = StrToCRT(crtOk, QString::number(FEmpresa.REGIME_TRIB));
    if (!crtOk)
        throw ConversionError(QStringLiteral("Valor string inválido para TnfCRT: %1").arg(FEmpresa.REGIME_TRIB));

    const QString contador = TUtilitarios::GetCNPJContador(FEmpresa.FK_CONTADOR).trimmed();
    if (!contador.isEmpty())
        nfe.autXML.New().CNPJCPF = Digitos(contador);

    // Recipient.
    TDest& dest = nfe.Dest;
    dest.CNPJCPF = mCliente.Documento;
    dest.xNome = mCliente.Nome;
    dest.ISUF.clear();
    TEnderDest& enderDest = dest.EnderDest;
    enderDest.fone = mCliente.Fone;
    enderDest.xLgr = mCliente.Endereco;
    enderDest.nro = mCliente.Numero;
    enderDest.xCpl = mCliente.Complemento;
    enderDest.xBairro = mCliente.Bairro;
    enderDest.xMun = mCliente.Cidade;
    enderDest.cMun = mCliente.IDCidade;
    enderDest.UF = mCliente.UF;
    enderDest.CEP = mCliente.CEP;
    enderDest.cPais = mCliente.IDPais;
    enderDest.xPais = mCliente.Pais;
    dest.indIEDest = TindIEDest::inNaoContribuinte;

    // Items; a cancelled item is not part of the sale.
    for (int linha = 0; linha < FQryVendaItem.rowCount(); ++linha) {
        FQryVendaItem.setCurrentRow(linha);
        if (FQryVendaItem.field(QStringLiteral("STATUS")).asString().trimmed() == QLatin1String("C"))
            continue;
        PreencherItem(nfe);
    }

    // Totals: vNF is the sum the items make.
    TICMSTot& tot = nfe.Total.ICMSTot;
    Currency vNF;
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TDetCollectionItem& det = nfe.Det[i];
        tot.vBC += det.Imposto.ICMS.vBC;
        tot.vICMS += det.Imposto.ICMS.vICMS;
        tot.vPIS += det.Imposto.PIS.vPIS;
        tot.vCOFINS += det.Imposto.COFINS.vCOFINS;
        tot.vProd += det.Prod.vProd;
        tot.vDesc += det.Prod.vDesc;
        tot.vOutro += det.Prod.vOutro;
        tot.vTotTrib += det.Imposto.vTotTrib;
        vNF += det.Prod.vProd - det.Prod.vDesc + det.Prod.vOutro;
    }
    tot.vNF = vNF;
    if (FEmpresa.GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM"))
        GeracaoDFe::PreencherTotaisReforma(nfe, FReforma, vNF + FReforma.seletivo);

    FTributos.Municipal = Currency();
    FTributos.Fonte = QStringLiteral("IBPT");
    AplicarTributosDANFCe(FFisNFe.DANFE(), FTributos);

    PreencherPagamentos(nfe);
    nfe.InfAdic.infCpl.clear();
    nfe.InfAdic.infAdFisco.clear();

    geral.setVersaoQRCode(versao);
    notas.GerarNFe();
    if (geral.VersaoQRCode() != versao)
        geral.setVersaoQRCode(versao);
}

void TGeradorNFCe::PreencherItem(TNFe& nfe)
{
    const EditBuffer& item = FQryVendaItem;
    const auto campo = [&item](const char* coluna) { return item.field(QLatin1String(coluna)); };
    const auto valor = [&campo](const char* coluna) { return campo(coluna).asCurrency(); };
    const QString produto = campo("ID_PRODUTO").asString();
    const int codigoProduto = campo("ID_PRODUTO").asInteger();
    const auto inteiroProduto = [this, codigoProduto](const char* coluna) {
        return ItemDaVenda::CampoProdutoInteiro(codigoProduto, FEmpresa.EMPRESA, QLatin1String(coluna));
    };
    const int regime = FEmpresa.REGIME_TRIB;

    TDetCollectionItem& det = nfe.Det.New();
    TProd& prod = det.Prod;
    prod.cProd = produto;
    prod.nItem = campo("ITEM").asInteger();
    prod.xProd = campo("DESCRICAO").asString();
    prod.NCM = Digitos(campo("NCM").asString());
    prod.CFOP = campo("CFOP").asString();
    // The CEST the item row took from the product, else the product's now (an item rung up before
    // its product had one): a substitution declares it (rule 806).
    prod.CEST = Digitos(campo("CEST").asString());
    if (prod.CEST.isEmpty())
        prod.CEST = Digitos(ItemDaVenda::CampoProduto(codigoProduto, FEmpresa.EMPRESA, QStringLiteral("ID_CEST")));
    prod.EXTIPI.clear();
    prod.uCom = campo("UND").asString();
    prod.uTrib = prod.uCom;
    const Currency quantidade = valor("QUANTIDADE");
    const Currency unitario = valor("VLR_UNIT");
    prod.qCom = quantidade;
    prod.qTrib = quantidade;
    prod.vUnCom = unitario.toDouble();
    prod.vUnTrib = prod.vUnCom;
    // The item's gross as the sale row and its totals carry it.
    const Currency bruto = TUtilitarios::ValorBrutoItem(quantidade, unitario);
    prod.vProd = bruto;
    prod.vDesc = valor("VLR_DESCONTO").arredondarABNT(2);
    // The charges the item's total carries, so that vNF adds up.
    prod.vOutro = valor("VLR_OUTROS").arredondarABNT(2);
    prod.IndTot = TnfIndicadorTotal::itSomaTotalNFe;

    const Currency federal = valor("IN_VL_FEDERAL").arredondarABNT(2);
    const Currency estadual = valor("IN_VL_ESTADUAL").arredondarABNT(2);
    det.Imposto.vTotTrib = federal + estadual;
    FTributos.Federal += federal;
    FTributos.Estadual += estadual;

    // ICMS: the product's situation, whatever the recipient (what an NFC-e cannot carry is
    // refused when the item is rung up and before a number is taken). The CSOSN is read for the
    // Simples regimes only.
    TICMS& icms = det.Imposto.ICMS;
    const int cst = inteiroProduto("ID_CST_ICMS");
    const int csosn = inteiroProduto("ID_CSOSN_ICMS");
    icms.orig = StrToOrigemMercadoria(QString::number(inteiroProduto("ID_CST_ORIGEM")));
    GeracaoDFe::PreencherSituacaoICMS(
        icms, regime, cst, csosn,
        Currency::fromText(ItemDaVenda::CampoProduto(codigoProduto, FEmpresa.EMPRESA, QStringLiteral("REDBC_ICMS"))));
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    icms.pICMS = valor("ICMS").arredondarABNT(3);
    icms.vICMS = valor("VLR_ICMS").arredondarABNT(2);
    icms.vBC = valor("BASE_ICMS").arredondarABNT(2);
    // In Simples Nacional (CRT 1 and 4) only a CSOSN 900 item declares an ICMS of its own, its base,
    // rate and amount as the row holds them (an older CRT 4 row of a CSOSN 900 product, computed by
    // the product's CST, included); any other item's row amounts are neither declared nor summed.
    if (RegimeSimplesNacional(regime) && (csosn != 900 || icms.vBC <= Currency())) {
        icms.vBC = Currency();
        icms.pICMS = Currency();
        icms.vICMS = Currency();
    }
    icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    icms.pFCP = Currency();
    if (((regime == 2 || regime == 3) && (cst == 60 || csosn == 500)) || (RegimeSimplesNacional(regime) && csosn == 500)) {
        icms.pST = icms.pICMS + icms.pFCP;
        const std::unique_ptr<TCompraItemFiscal> compra = TUtilitarios::GetCompraItemFiscal(produto);
        if (!compra || !GeracaoDFe::CopiarRetencaoCompra(icms, *compra, quantidade))
            FItensSemRetido << GeracaoDFe::ItemSemRetido(prod.nItem, prod.xProd);
    }

    TPIS& pis = det.Imposto.PIS;
    pis.CST = StrToCSTPis(QStringLiteral("%1").arg(inteiroProduto("ID_CST_PIS"), 2, 10, QLatin1Char('0')));
    if (valor("VPIS") > Currency()) {
        pis.vBC = valor("BASE_PIS_ICMS").arredondarABNT(2);
        pis.pPIS = valor("PPIS");
        pis.vPIS = valor("VPIS");
    }
    TCOFINS& cofins = det.Imposto.COFINS;
    cofins.CST = StrToCSTCofins(QStringLiteral("%1").arg(inteiroProduto("ID_CST_COFINS"), 2, 10, QLatin1Char('0')));
    if (valor("VCOFINS") > Currency()) {
        cofins.vBC = valor("BASE_COFINS_ICMS").arredondarABNT(2);
        cofins.pCOFINS = valor("PCOFINS");
        cofins.vCOFINS = valor("VCOFINS");
    }

    if (FEmpresa.GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM")) {
        GeracaoDFe::TReformaItem reforma = GeracaoDFe::LerReformaItem(LinhaEditBuffer{item});
        const int idCST = campo("ID_CST_IBS_CBS").asInteger();
        if (idCST > 0) {
            reforma.PRED_IBS = TUtilitarios::GetCSTIBSCBSCampoValor(idCST, QStringLiteral("PRED_IBS"));
            reforma.PRED_CBS = TUtilitarios::GetCSTIBSCBSCampoValor(idCST, QStringLiteral("PRED_CBS"));
        }
        GeracaoDFe::PreencherReformaItem(det, reforma, prod.nItem, prod.xProd, nfe.Ide.modelo, FReforma);
    }

    const int cfopVenda = FQryVenda.field(QStringLiteral("CFOP")).asInteger();
    if (cfopVenda == 5656 || cfopVenda == 6656) {
        prod.comb.cProdANP = Inteiro(campo("ID_ANP").asString());
        prod.comb.UFcons = FEmpresa.END_UF;
        // The layout asks for the product's description beside its ANP code.
        prod.comb.descANP = prod.xProd;
    }

    GeracaoDFe::PreencherBarrasEscala(prod, produto, campo("CODIGO_BARRA").asString(), campo("INDESCALA").asString());
}

void TGeradorNFCe::PreencherPagamentos(TNFe& nfe)
{
    const auto valor = [this](const char* coluna) { return FQryVenda.field(QLatin1String(coluna)).asCurrency(); };
    const int venda = FQryVenda.field(QStringLiteral("CODIGO")).asInteger();
    const auto novo = [&nfe](TnfFormaPagamento forma, TnfIndicadorPagamento ind, Currency v) -> TpagCollectionItem& {
        TpagCollectionItem& pag = nfe.pag.New();
        pag.tPag = forma;
        pag.indPag = ind;
        pag.vPag = v;
        return pag;
    };
    using F = TnfFormaPagamento;
    using I = TnfIndicadorPagamento;
    // Each kind pays its part of the sale, as the payment screen stored it: a method's surcharge
    // on instalments or a card stays with the receivables, so the payments less the change are
    // the document's total. The cash line is what was handed over (the cash kept plus the change,
    // even when other kinds paid the whole total), and the store credit's down payment, handed
    // over in cash at the counter and posted as the drawer's cash, is declared as cash.
    const Currency troco = valor("TROCO") > Currency() ? valor("TROCO").arredondarABNT(2) : Currency();
    const Currency credito = valor("VALORPRAZO");
    const Currency entrada =
        credito > Currency() ? TRegistraPgtPDV::EntradaDaVenda(venda, credito) : Currency();
    const Currency dinheiro = valor("VALORDINHEIRO") + troco + entrada;
    if (dinheiro > Currency())
        novo(F::fpDinheiro, I::ipVista, dinheiro);
    if (valor("VLR_PIX") > Currency())
        novo(F::fpPagamentoInstantaneoEstatico, I::ipVista, valor("VLR_PIX"));
    if (credito > entrada)
        novo(F::fpCreditoLoja, I::ipPrazo, credito - entrada);
    const Currency cheques = valor("VALORCHEQUE");
    if (cheques > Currency())
        novo(F::fpCheque, I::ipPrazo, cheques);

    FQryGetCartao.close();
    FQryGetCartao.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa.EMPRESA);
    FQryGetCartao.param(QStringLiteral("IDVENDA")).setInteger(venda);
    FQryGetCartao.open();
    for (; !FQryGetCartao.eof(); FQryGetCartao.next()) {
        const auto campo = [this](const char* coluna) { return FQryGetCartao.field(QLatin1String(coluna)); };
        const bool debito = campo("ESPECIE").asString().trimmed() == QLatin1String("CARTAO DEBITO");
        const Currency pago =
            ValorCoberto(campo("TOTAL").asCurrency(), campo("ACRESCIMO").asCurrency(), campo("DESCONTO").asCurrency());
        TpagCollectionItem& pag = novo(debito ? F::fpCartaoDebito : F::fpCartaoCredito, I::ipVista, pago);
        pag.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
        pag.CNPJ = campo("CARTAO_CNPJ").asString();
        pag.tBand = GeracaoDFe::BandeiraPorCodigo(campo("CARTAO_BANDEIRA").asString());
        // The card rows hold no authorisation code: the NSU goes in its place.
        pag.cAut = campo("CARTAO_NSU").asString();
    }
    FQryGetCartao.close();
    nfe.pag.vTroco = troco;
}

QStringList TGeradorNFCe::PagamentosDeclarados(const TNFe& ANFe)
{
    QStringList r;
    for (int i = 0; i < ANFe.pag.Count(); ++i)
        r << QStringLiteral("%1=%2").arg(static_cast<int>(ANFe.pag[i].tPag)).arg(ANFe.pag[i].vPag.toText(2));
    r << QStringLiteral("vTroco=") + ANFe.pag.vTroco.toText(2);
    return r;
}

QStringList TGeradorNFCe::PagamentosDaVenda()
{
    TNFe nfe;
    PreencherPagamentos(nfe);
    return PagamentosDeclarados(nfe);
}

void TGeradorNFCe::CarregarCliente(Registros::TClienteRecord& ACliente, int AIDCliente, const QString& ADocumento)
{
    ACliente.Limpar();
    if (AIDCliente > 0)
        ACliente.GetByID(AIDCliente);
    else if (!ADocumento.trimmed().isEmpty())
        ACliente.GetCliente(ADocumento.trimmed());
    else
        ACliente.GetByID(1);
}

QString TGeradorNFCe::ConteudoDaVenda(const TNFe& ANFe)
{
    QStringList partes;
    for (int i = 0; i < ANFe.Det.Count(); ++i) {
        const TProd& p = ANFe.Det[i].Prod;
        partes << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(p.cProd, p.qCom.toText(4), QString::number(p.vUnCom, 'f', 10), p.vDesc.toText(2), p.vProd.toText(2));
    }
    partes << ANFe.Total.ICMSTot.vNF.toText(2);
    for (int i = 0; i < ANFe.pag.Count(); ++i)
        partes << QStringLiteral("%1=%2").arg(static_cast<int>(ANFe.pag[i].tPag)).arg(ANFe.pag[i].vPag.toText(2));
    partes << ANFe.pag.vTroco.toText(2) << ANFe.Dest.CNPJCPF;
    return partes.join(u';');
}
