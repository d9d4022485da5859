// The back office's NF-e from a sale: TdmNFe::GerarNFe fills the engine's document model group
// by group from the sale row, its items and the registers. No tax is computed here: the values
// are those the NF-e wizard stored, each rounded where the layout writes it.

#include <memory>
#include <optional>

#include <QTime>

#include "core/ItemDaVenda.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TDadosEmpresa.h"
#include "core/TSerieFiscal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/DinheiroNFe.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

namespace {

const QString CAMPO_CODIGO = QStringLiteral("CODIGO");
const QString CAMPO_EMPRESA = QStringLiteral("EMPRESA");

Field Campo(const Query& q, const char* coluna)
{
    return q.field(QLatin1String(coluna));
}

Currency Valor(const Query& q, const char* coluna)
{
    return Campo(q, coluna).asCurrency();
}

QString Texto(const Query& q, const char* coluna)
{
    return Campo(q, coluna).asString();
}

using GeracaoDFe::Digitos;
using GeracaoDFe::Inteiro;

QString Mensagem(const std::exception& erro)
{
    return QString::fromUtf8(erro.what());
}

// The build's state besides the engine's document.
struct TConstrucaoNFe
{
    const TDadosEmpresa& empresa;
    TNFe& nfe;
    bool contribuinte = true;
    bool devolucao = false;
    // The Simples Nacional credit rate the CSOSN 101 and 201 items declare.
    Currency creditoSN;
    Currency somaProdutos, somaDescontos;
    GeracaoDFe::TSomaReforma reforma;
    // The CST 60 / CSOSN 500 items no purchase gave the retained ST.
    QStringList semRetido;
};

void PreencherItem(TConstrucaoNFe& c, const Query& item)
{
    const TDadosEmpresa& empresa = c.empresa;
    const QString produto = Texto(item, "ID_PRODUTO");
    const int codigoProduto = Campo(item, "ID_PRODUTO").asInteger();
    const auto campoProduto = [&](const char* coluna) {
        return ItemDaVenda::CampoProduto(codigoProduto, empresa.EMPRESA, QLatin1String(coluna));
    };
    const int regime = empresa.REGIME_TRIB;

    TDetCollectionItem& det = c.nfe.Det.New();
    TProd& prod = det.Prod;
    prod.nItem = Campo(item, "ITEM").asInteger();
    prod.cProd = produto;
    prod.xProd = Texto(item, "DESCRICAO");
    prod.EXTIPI.clear();
    prod.IndTot = TnfIndicadorTotal::itSomaTotalNFe;
    prod.CFOP = Texto(item, "CFOP");
    prod.uCom = Texto(item, "UND");
    prod.uTrib = prod.uCom;
    prod.NCM = Digitos(Texto(item, "NCM"));
    // The CEST the item took when it was entered, else the product's now (an item entered before
    // its product had one): a substitution declares it (rule 806).
    prod.CEST = Digitos(Texto(item, "CEST"));
    if (prod.CEST.isEmpty())
        prod.CEST = Digitos(campoProduto("ID_CEST"));

    const Currency quantidade = Valor(item, "QUANTIDADE").arredondarABNT(4);
    // The price as stored (four decimals, which vUnCom holds): the item's gross, its discount and
    // its tax bases all stand on it, as the wizard computed them.
    const Currency unitario = Valor(item, "VLR_UNIT");
    const Currency desconto = quantidade > Currency() ? Valor(item, "VLR_DESCONTO").arredondarABNT(2) : Currency();
    const Currency bruto = TUtilitarios::ValorBrutoItem(quantidade, unitario);
    prod.qCom = quantidade;
    prod.qTrib = quantidade;
    prod.vUnCom = unitario.toDouble();
    prod.vUnTrib = prod.vUnCom;
    prod.vProd = bruto;
    prod.vDesc = desconto;
    prod.vOutro = Valor(item, "VLR_OUTROS").arredondarABNT(2);
    // The approximate tax burden (Lei 12.741) the item row holds, as the NFC-e declares it: the
    // federal and the state shares; nothing where the row has no figures.
    det.Imposto.vTotTrib = Valor(item, "IN_VL_FEDERAL").arredondarABNT(2) + Valor(item, "IN_VL_ESTADUAL").arredondarABNT(2);
    c.somaDescontos += desconto;
    c.somaProdutos += bruto;

    // ICMS. The CSOSN is read for the Simples regimes only: a normal-regime product needs none.
    TICMS& icms = det.Imposto.ICMS;
    const int cstProduto = campoProduto("ID_CST_ICMS").toInt();
    const int csosn = campoProduto("ID_CSOSN_ICMS").trimmed().toInt();
    GeracaoDFe::PreencherSituacaoICMS(icms, regime, cstProduto, csosn,
                                      Currency::fromText(campoProduto("REDBC_ICMS").trimmed()));
    icms.orig = StrToOrigemMercadoria(QString::number(campoProduto("ID_CST_ORIGEM").trimmed().toInt()));
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    const Currency valorICMS = Valor(item, "VLR_ICMS").arredondarABNT(2);
    icms.pICMS = Valor(item, "ICMS").arredondarABNT(3);
    icms.vICMS = valorICMS;
    if (Valor(item, "VLR_ICMS") > Currency())
        icms.vBC = bruto;
    if (RegimeSimplesNacional(regime)) {
        if (csosn == 900) {
            // Its own base, rate and ICMS as the wizard computed them from the item.
            icms.vBC = Valor(item, "BASE_ICMS").arredondarABNT(2);
            if (icms.vBC <= Currency())
                icms.pICMS = Currency();
        } else if (cstProduto == 60) {
            icms.vBC = Currency();
        } else {
            icms.vBC = Currency();
            icms.pICMS = Currency();
            icms.vICMS = Currency();
        }
    } else {
        icms.vBC = Valor(item, "BASE_ICMS").arredondarABNT(2);
    }
    icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    icms.pFCP = Currency();
    // The substitution the wizard computed, for the situations that carry it: the item's ST
    // column is the value-added margin and its ICMS rate the substitution's rate.
    if (!RegimeSimplesNacional(regime) && (cstProduto == 10 || cstProduto == 30 || cstProduto == 70)
        && (Valor(item, "VLR_ICMS_ST") > Currency() || Valor(item, "BICMS_ST") > Currency())) {
        icms.pMVAST = Valor(item, "ICMS_ST").arredondarABNT(2);
        icms.vBCST = Valor(item, "BICMS_ST").arredondarABNT(2);
        icms.pICMSST = Valor(item, "ICMS").arredondarABNT(2);
        icms.vICMSST = Valor(item, "VLR_ICMS_ST").arredondarABNT(2);
    }
    // The row's substitution, its base alone included (an amount that came out 0 still declares
    // the base it was computed on).
    if (RegimeSimplesNacional(regime) && (csosn == 201 || csosn == 202 || csosn == 203 || csosn == 900)
        && (Valor(item, "VLR_ICMS_ST") > Currency() || Valor(item, "BICMS_ST") > Currency())) {
        icms.pMVAST = Valor(item, "ICMS_ST").arredondarABNT(2);
        icms.vBCST = Valor(item, "BICMS_ST").arredondarABNT(2);
        icms.pICMSST = Valor(item, "ICMS").arredondarABNT(2);
        icms.vICMSST = Valor(item, "VLR_ICMS_ST").arredondarABNT(2);
    }
    // The credit a buyer may take (LC 123/2006, art. 23): the company's rate on the item's value.
    if (RegimeSimplesNacional(regime) && (csosn == 101 || csosn == 201)) {
        icms.pCredSN = c.creditoSN.arredondarABNT(4);
        icms.vCredICMSSN = Currency::multiplicarDividirABNT(bruto - desconto + prod.vOutro, icms.pCredSN, Currency(100), 2);
    }
    if (((regime == 2 || regime == 3) && (cstProduto == 60 || csosn == 500))
        || (RegimeSimplesNacional(regime) && csosn == 500)) {
        icms.pST = icms.pICMS + icms.pFCP;
        const std::unique_ptr<TCompraItemFiscal> compra = TUtilitarios::GetItemFiscal(produto);
        if (!compra || !GeracaoDFe::CopiarRetencaoCompra(icms, *compra, quantidade))
            c.semRetido << GeracaoDFe::ItemSemRetido(prod.nItem, prod.xProd);
    }
    if (c.devolucao) {
        icms.vBC = Valor(item, "BASE_ICMS").arredondarABNT(2);
        icms.pICMS = Valor(item, "ICMS").arredondarABNT(3);
        icms.vICMS = valorICMS;
    }

    // IPI: an unknown code gives the conversion's default.
    TIPI& ipi = det.Imposto.IPI;
    bool ok = false;
    const TnfCstIpi cstIPI = StrToCstIpi(ok, TUtilitarios::ZeroEsquerda(campoProduto("ID_CST_IPI").trimmed(), 2));
    ipi.CST = ok ? cstIPI : TnfCstIpi::ipi00;
    if (Valor(item, "VLR_IPI") > Currency()) {
        ipi.vBC = Valor(item, "BASE_IPI").arredondarABNT(2);
        ipi.pIPI = Valor(item, "IPI");
        ipi.vIPI = Valor(item, "VLR_IPI");
    }

    TPIS& pis = det.Imposto.PIS;
    pis.CST = StrToCSTPis(TUtilitarios::ZeroEsquerda(QString::number(Campo(item, "IDCSTPIS").asInteger()), 2));
    if (Valor(item, "VPIS") > Currency()) {
        pis.vBC = Valor(item, "BASE_PIS_ICMS").arredondarABNT(2);
        pis.pPIS = Valor(item, "PPIS");
        pis.vPIS = Valor(item, "VPIS");
    }
    TCOFINS& cofins = det.Imposto.COFINS;
    cofins.CST =
        StrToCSTCofins(TUtilitarios::ZeroEsquerda(QString::number(Campo(item, "IDCSTCOFINS").asInteger()), 2));
    if (Valor(item, "VCOFINS") > Currency()) {
        cofins.vBC = Valor(item, "BASE_COFINS_ICMS").arredondarABNT(2);
        cofins.pCOFINS = Valor(item, "PCOFINS");
        cofins.vCOFINS = Valor(item, "VCOFINS");
    }

    if (empresa.GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM")) {
        GeracaoDFe::TReformaItem reforma = GeracaoDFe::LerReformaItem(item);
        const int idCST = Campo(item, "ID_CST_IBS_CBS").asInteger();
        if (idCST >= 1) {
            reforma.PRED_IBS = TUtilitarios::GetCSTIBSCBSCampoValor(idCST, QStringLiteral("PRED_IBS"));
            reforma.PRED_CBS = TUtilitarios::GetCSTIBSCBSCampoValor(idCST, QStringLiteral("PRED_CBS"));
        }
        GeracaoDFe::PreencherReformaItem(det, reforma, prod.nItem, prod.xProd, c.nfe.Ide.modelo, c.reforma);
    }

    GeracaoDFe::PreencherBarrasEscala(prod, produto, campoProduto("CODIGO_BARRA"), campoProduto("INDESCALA"));
}

void PreencherPagamento(TNFe& nfe, const Query& venda, int empresa, int codigoVenda)
{
    // The document's total: the payments the rules compare with it leave the selective tax out.
    const Currency totalNF = nfe.Total.ICMSTot.vNF;
    const int forma = Campo(venda, "ID_FORMAPAGTO").asInteger();
    if (forma <= 0)
        return;
    const std::optional<TnfFormaPagamento> tPag = GeracaoDFe::FormaPagamento(TUtilitarios::GetTipoPagamento(forma));
    std::unique_ptr<Query> faturas;
    TUtilitarios::QueryCriar(faturas);
    TUtilitarios::GetFaturaNFe(*faturas, empresa, codigoVenda);
    struct Fechar
    {
        Query& q;
        ~Fechar() { q.close(); }
    } fechar{*faturas};

    using I = TnfIndicadorPagamento;
    using F = TnfFormaPagamento;
    const bool prazo = tPag == F::fpCreditoLoja || tPag == F::fpBoletoBancario;
    Currency somaFaturas;
    bool temFaturas = false;
    for (; !faturas->eof(); faturas->next()) {
        const Currency valor = faturas->field(QStringLiteral("VALOR_ORIGINAL")).asCurrency();
        temFaturas = true;
        somaFaturas += valor;
        if (prazo) {
            TDupCollectionItem& dup = nfe.Cobr.Dup.New();
            dup.nDup = TUtilitarios::ZeroEsquerda(faturas->field(QStringLiteral("PARCELA")).asString(), 3);
            dup.dVenc = faturas->field(QStringLiteral("VENCIMENTO")).asDateTime();
            dup.vDup = valor;
        }
    }
    if (!tPag)
        return;

    const auto novo = [&nfe](TnfIndicadorPagamento ind, TnfFormaPagamento tipo, Currency valor) -> TpagCollectionItem& {
        TpagCollectionItem& pag = nfe.pag.New();
        pag.indPag = ind;
        pag.tPag = tipo;
        pag.vPag = valor;
        return pag;
    };
    // One form pays the whole document: card and cheque pay its total whatever their
    // instalments (vPag adds up to vNF).
    const Currency primeira = totalNF;
    const auto cartao = [&](TnfIndicadorPagamento ind) {
        TpagCollectionItem& pag = novo(ind, *tPag, primeira);
        bool ok = false;
        const TtpIntegra integracao = StrToTipoIntegracao(ok, Texto(venda, "CARTAO_TPINTEGRA").trimmed());
        pag.tpIntegra = ok && integracao != TtpIntegra::tiNaoInformado ? integracao : TtpIntegra::tiPagNaoIntegrado;
        pag.CNPJ = Digitos(Texto(venda, "CARTAO_CNPJ"));
        pag.cAut = Texto(venda, "CARTAO_NUMERO_AUTORIZACAO").trimmed();
        pag.tBand = GeracaoDFe::BandeiraPorCodigo(Texto(venda, "CARTAO_TPBANDEIRA"));
    };
    switch (*tPag) {
    case F::fpCreditoLoja:
    case F::fpBoletoBancario:
        if (temFaturas)
            novo(I::ipPrazo, *tPag, somaFaturas);
        break;
    case F::fpDinheiro:
    case F::fpPagamentoInstantaneoEstatico:
        novo(I::ipVista, *tPag, totalNF);
        break;
    case F::fpCartaoDebito:
        cartao(I::ipVista);
        break;
    case F::fpCartaoCredito:
        cartao(I::ipPrazo);
        break;
    case F::fpCheque:
        novo(I::ipPrazo, *tPag, primeira);
        break;
    default:
        break;
    }
}

} // namespace

// The logo of the engine's current DANFE, then the choice of generator, before the engine is
// configured.
void TdmNFe::PrepararDANFE()
{
    prcDANFELogo();
    ConfigurarGeradorDANFE();
}

void TdmNFe::GerarNFe(int CodigoVenda, const QString& aTipoOperacao)
{
    struct Fechar
    {
        TdmNFe& m;
        ~Fechar()
        {
            if (m.FQryDadosVenda)
                m.FQryDadosVenda->close();
            if (m.FQryItensVenda)
                m.FQryItensVenda->close();
        }
    } fechar{*this};
    try {
        MontarNFe(CodigoVenda, aTipoOperacao);
    } catch (const EGeracaoAbortada&) {
        throw;
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao gerar NFe: ") + Mensagem(erro));
        throw;
    }
}

void TdmNFe::MontarNFe(int CodigoVenda, const QString& aTipoOperacao)
{
    FItensSemRetido.clear();
    TFisNFe& engine = *FFisNFe1;
    engine.NotasFiscais().Clear();
    PrepararDANFE();
    SetCertificados();
    const TDadosEmpresa& empresa = SessaoEmpresa->DadosEmpresa();

    Query& venda = QryDadosVenda();
    try {
        venda.close();
        venda.setSql(QStringLiteral("SELECT * FROM VENDAS\nWHERE CODIGO = :CODIGO\n  AND EMPRESA = :EMPRESA"));
        venda.param(CAMPO_CODIGO).setInteger(CodigoVenda);
        venda.param(CAMPO_EMPRESA).setInteger(empresa.EMPRESA);
        venda.open();
        if (venda.isEmpty())
            throw PlatformError(QStringLiteral("Venda não encontrada!"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao carregar dados da venda: ") + Mensagem(erro));
        throw;
    }

    const int numero = Campo(venda, "NUMERO_NOTAFISCAL").asInteger();
    const int cliente = Campo(venda, "ID_CLIENTE").asInteger();
    const int transportadora = Campo(venda, "ID_TRANSPORTADORA").asInteger();
    CodCFOPVenda = Campo(venda, "CFOP").asInteger();
    // The day of numbering at its time (HORA, in the configured time zone); a row an older
    // version numbered without its time keeps midnight. The goods leave on that day at that time,
    // or on a later day the draft names.
    DataEmissao = Campo(venda, "EMISSAO").asDateTime();
    const QDate diaEmissao = DataEmissao.toDateTime().date();
    if (!Campo(venda, "EMISSAO").isNull() && !Campo(venda, "HORA").isNull())
        DataEmissao = TDateTime::fromDateTime(diaEmissao, Campo(venda, "HORA").asDateTime().toDateTime().time());
    DataSaida = Campo(venda, "DATA_ENTRADASAIDA").isNull() ? DataEmissao : Campo(venda, "DATA_ENTRADASAIDA").asDateTime();
    if (DataSaida.toDateTime().date() == diaEmissao)
        DataSaida = DataEmissao;
    FinalidadeNFe = Inteiro(Texto(venda, "FINALIDADE"));
    UsarContingencia = Texto(venda, "STATUS").trimmed().toUpper() == QLatin1String("CONTIGENCIA");

    const QString contribuinteTexto = TUtilitarios::GetClienteCampo(cliente, QStringLiteral("CONTRIBUINTE_ICMS"));
    const QString documento = Digitos(TUtilitarios::GetClienteCampo(cliente, QStringLiteral("CPF_CNPJ")));
    const QString inscricao = Digitos(TUtilitarios::GetClienteCampo(cliente, QStringLiteral("INSC_ESTADUAL")).toUpper());

    TNFe& nfe = engine.NotasFiscais().Add().NFe();
    nfe.infRespTec.CNPJ.clear();
    nfe.infRespTec.xContato.clear();
    nfe.infRespTec.email.clear();
    nfe.infRespTec.fone.clear();

    // Identification.
    const QString operacao = aTipoOperacao.trimmed();
    if (operacao.isEmpty())
        throw PlatformError(QStringLiteral("Tipo de operação não informado! Use \"ENTRADA\" ou \"SAIDA\"."));
    if (operacao.toUpper() != QLatin1String("SAIDA") && operacao.toUpper() != QLatin1String("ENTRADA"))
        throw PlatformError(
            QStringLiteral("Tipo de operação inválido: \"%1\". Use \"ENTRADA\" ou \"SAIDA\".").arg(aTipoOperacao));
    TIde& ide = nfe.Ide;
    ide.natOp = TUtilitarios::GetCFOPDescricao(CodCFOPVenda);
    ide.modelo = empresa.NFE_MODELO;
    ide.serie = TSerieFiscal::DoDocumento(Texto(venda, "SERIE"), QString::number(empresa.NFE_SERIE));
    ide.nNF = numero;
    ide.cNF = GeracaoDFe::CodigoNumericoChave(numero);
    ide.dEmi = DataEmissao;
    ide.dSaiEnt = DataSaida;
    // Now in the time zone the document is written in.
    const TDateTime agora = AgoraNoFusoHorario(engine.Configuracoes().WebServices().TimeZoneConf(), empresa.END_UF);
    ide.hSaiEnt = agora.timePart();
    ide.tpNF = operacao.toUpper() == QLatin1String("SAIDA") ? TTipoNFe::tnSaida : TTipoNFe::tnEntrada;
    if (UsarContingencia) {
        ide.tpEmis = TFisTipoEmissao::teContingencia;
        // Entered at its numbering at the latest: never after the time it declares it was issued.
        ide.dhCont = agora;
        if (DataEmissao.toDateTime().time() != QTime(0, 0) && DataEmissao.toDateTime() < agora.toDateTime())
            ide.dhCont = DataEmissao;
        ide.xJust = QStringLiteral("Problema técnico com a internet.");
    } else {
        ide.tpEmis = TFisTipoEmissao::teNormal;
    }
    // No document is built for a company without an environment (never a default one).
    ide.tpAmb = TConfiguracaoFiscal::ExigirAmbiente(empresa);
    ide.verProc = QStringLiteral("Zavo 6.0.1.0");
    ide.cUF = SiglaUFParaCodigo(empresa.END_UF.trimmed().toUpper());
    ide.cMunFG = empresa.END_IDCIDADE;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    switch (FinalidadeNFe) {
    case 1: ide.finNFe = TnfFinalidadeNFe::fnComplementar; break;
    case 2: ide.finNFe = TnfFinalidadeNFe::fnAjuste; break;
    case 3: ide.finNFe = TnfFinalidadeNFe::fnDevolucao; break;
    default: ide.finNFe = TnfFinalidadeNFe::fnNormal; break;
    }
    const bool devolucao = ide.finNFe == TnfFinalidadeNFe::fnDevolucao;

    // Issuer.
    TEmit& emit = nfe.Emit;
    GeracaoDFe::PreencherEmitente(emit, empresa);
    emit.EnderEmit.cPais = empresa.END_IDPAIS;
    emit.EnderEmit.xPais = empresa.END_NOMEPAIS;
    bool crtOk = false;
    const TnfCRT crt = StrToCRT(crtOk, QString::number(empresa.REGIME_TRIB));
    if (crtOk && empresa.REGIME_TRIB >= 1 && empresa.REGIME_TRIB <= 4)
        emit.CRT = crt;
    else
        TSistemaMensagens::Atencao(
            QStringLiteral("Código do regime tributário \"%1\" desconhecido.").arg(empresa.REGIME_TRIB));
    if (empresa.FK_CONTADOR > 0)
        nfe.autXML.New().CNPJCPF = TUtilitarios::GetCNPJContador(empresa.FK_CONTADOR);

    // Recipient.
    ide.indFinal = TnfConsumidorFinal::cfNao;
    ide.idDest = TnfDestinoOperacao::doInterna;
    const QString ufCliente = TUtilitarios::GetClienteCampo(cliente, QStringLiteral("END_UF"));
    if (empresa.END_UF != ufCliente)
        ide.idDest = TnfDestinoOperacao::doInterestadual;
    TDest& dest = nfe.Dest;
    const int contribuinte = GeracaoDFe::ContribuinteICMS(contribuinteTexto, inscricao);
    if (contribuinte == 1) {
        dest.IE = inscricao;
        dest.indIEDest = TindIEDest::inContribuinte;
    } else if (contribuinte == 2) {
        dest.IE = inscricao;
        dest.indIEDest = TindIEDest::inIsento;
    } else {
        dest.IE.clear();
        dest.indIEDest = TindIEDest::inNaoContribuinte;
        ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    }
    dest.CNPJCPF = documento;
    dest.ISUF.clear();
    dest.xNome = TUtilitarios::GetClienteCampo(cliente, QStringLiteral("NOME")).left(60);
    const auto campoCliente = [cliente](const char* coluna) {
        return TUtilitarios::GetClienteCampo(cliente, QLatin1String(coluna));
    };
    TEnderDest& enderDest = dest.EnderDest;
    enderDest.fone = Digitos(campoCliente("FONE"));
    enderDest.CEP = Inteiro(Digitos(campoCliente("END_CEP")));
    enderDest.xLgr = campoCliente("END_ENDERECO");
    enderDest.nro = campoCliente("END_NUMERO");
    enderDest.xCpl = campoCliente("END_COMPLEMENTO");
    enderDest.xBairro = campoCliente("END_BAIRRO");
    enderDest.cMun = Inteiro(campoCliente("END_IDCIDADE"));
    enderDest.xMun = campoCliente("END_CIDADE");
    enderDest.UF = ufCliente;
    enderDest.cPais = 1058;
    enderDest.xPais = QStringLiteral("BRASIL");

    // Items.
    Query& itens = QryItensVenda();
    try {
        itens.close();
        itens.setSql(QStringLiteral(" SELECT\n * FROM VENDAS_ITENS\n WHERE CODIGO = :CODIGO\n AND EMPRESA = :EMPRESA\n ORDER BY ITEM"));
        itens.param(CAMPO_CODIGO).setInteger(CodigoVenda);
        itens.param(CAMPO_EMPRESA).setInteger(empresa.EMPRESA);
        itens.open();
        if (itens.isEmpty())
            throw PlatformError(QStringLiteral("Nenhum item encontrado para a venda informada!"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao carregar itens da venda: ") + Mensagem(erro));
        throw;
    }
    TConstrucaoNFe construcao{empresa, nfe, true, false, {}, {}, {}, {}, {}};
    construcao.creditoSN = CreditoSimplesNacional.value_or(empresa.ALIQ_CREDITO_SN);
    construcao.contribuinte = dest.indIEDest == TindIEDest::inContribuinte;
    construcao.devolucao = devolucao;
    for (; !itens.eof(); itens.next())
        PreencherItem(construcao, itens);
    FItensSemRetido = construcao.semRetido;

    // Totals: vNF is the sale's total without the selective tax, which only vNFTot carries.
    TICMSTot& tot = nfe.Total.ICMSTot;
    const bool reforma = empresa.GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM");
    const Currency totalNF = Valor(venda, "TOTAL_NF").arredondarABNT(2);
    // The item groups' sums, as the authority adds them.
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TICMS& icms = nfe.Det[i].Imposto.ICMS;
        tot.vBC += icms.vBC;
        tot.vICMS += icms.vICMS;
        tot.vBCST += icms.vBCST;
        tot.vST += icms.vICMSST;
        tot.vIPI += nfe.Det[i].Imposto.IPI.vIPI;
        tot.vPIS += nfe.Det[i].Imposto.PIS.vPIS;
        tot.vCOFINS += nfe.Det[i].Imposto.COFINS.vCOFINS;
        tot.vOutro += nfe.Det[i].Prod.vOutro;
        tot.vTotTrib += nfe.Det[i].Imposto.vTotTrib;
    }
    tot.vProd = construcao.somaProdutos;
    tot.vDesc = construcao.somaDescontos;
    tot.vNF = DinheiroNFe::TotalDocumento(totalNF, Valor(venda, "VLR_IS"), reforma);
    if (reforma)
        GeracaoDFe::PreencherTotaisReforma(nfe, construcao.reforma, totalNF);

    // Transport.
    TTransp& transp = nfe.Transp;
    switch (Inteiro(Texto(venda, "FRETE"), 9)) {
    case 0: transp.modFrete = TnfModalidadeFrete::mfContaEmitente; break;
    case 1: transp.modFrete = TnfModalidadeFrete::mfContaDestinatario; break;
    case 2: transp.modFrete = TnfModalidadeFrete::mfContaTerceiros; break;
    case 3: transp.modFrete = TnfModalidadeFrete::mfProprioRemetente; break;
    case 4: transp.modFrete = TnfModalidadeFrete::mfProprioDestinatario; break;
    default: transp.modFrete = TnfModalidadeFrete::mfSemFrete; break;
    }
    if (transportadora > 0) {
        const auto campo = [transportadora](const char* coluna) {
            return TUtilitarios::GetTransportadoraCampo(transportadora, QLatin1String(coluna));
        };
        TTransporta& t = transp.Transporta;
        t.CNPJCPF = Digitos(campo("CPF_CNPJ"));
        t.IE = Digitos(campo("RG_IE"));
        t.xNome = campo("NOME");
        t.xEnder = campo("END_ENDERECO");
        t.xMun = campo("END_CIDADE");
        t.UF = campo("END_UF");
        TVolCollectionItem& vol = transp.Vol.New();
        vol.qVol = Valor(venda, "FRETE_QUANTIDADE").inteiro();
        vol.esp = Texto(venda, "FRETE_ESPECIE");
        vol.marca = Texto(venda, "FRETE_MARCA");
        vol.nVol = Texto(venda, "FRETE_NUMERO");
        vol.pesoB = Valor(venda, "FRETE_PBRUTO");
        vol.pesoL = Valor(venda, "FRETE_PLIQUIDO");
    }

    // Every finality but the normal one refers to the document it complements, adjusts or
    // returns (the wizard demands the key before anything is numbered).
    if (ide.finNFe != TnfFinalidadeNFe::fnNormal)
        ide.NFref.New().refNFe = Texto(venda, "CHAVE_NFE_REFERENCIADA").trimmed();
    if (DinheiroNFe::SemPagamento(ide.finNFe)) {
        TpagCollectionItem& pag = nfe.pag.New();
        pag.tPag = TnfFormaPagamento::fpSemPagamento;
        pag.vPag = Currency();
    } else {
        // The bill: what the customer owes is the document's total, the instalments split it. A
        // document with no money (a return, an adjustment) carries none.
        TFat& fat = nfe.Cobr.Fat;
        fat.nFat = QString::number(numero);
        fat.vOrig = tot.vNF;
        fat.vDesc = Currency();
        fat.vLiq = tot.vNF;
        PreencherPagamento(nfe, venda, empresa.EMPRESA, CodigoVenda);
    }

    nfe.InfAdic.infCpl = Texto(venda, "OBS1");
    nfe.InfAdic.infAdFisco = Texto(venda, "OBS2");
    nfe.exporta.UFembarq.clear();
    nfe.exporta.xLocEmbarq.clear();
    nfe.compra.xNEmp.clear();
    nfe.compra.xPed.clear();
    nfe.compra.xCont.clear();
}
