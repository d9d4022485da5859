/*
 * Helpers shared by both builders turn register values into document fields: texts become digits,
 * numbers, indicators, payment kinds and card brands, and the issuer, barcode, ICMS situation and
 * retained ST are copied into their groups. PreencherReformaItem fills an item's reform groups and
 * adds what they carry to a TSomaReforma the caller keeps across items, and PreencherTotaisReforma
 * writes the document totals from that sum, so it runs after the last item. A missing or
 * unparseable reform code stops the build through Abortar.
 */
#include "fiscal/emissao/GeracaoDFe.h"

#include "core/TCompraItemFiscal.h"
#include "core/TDadosEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "fiscal/TdmNFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/GrupoIBSCBS.h"
#include "nfe/model/util/ChaveAcesso.h"

namespace GeracaoDFe {

QString Digitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

// toInt fails on an empty text, on any non-digit such as "4a" and on a value outside int, each
// giving padrao; " 42 " trims to 42.
int Inteiro(const QString& texto, int padrao)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : padrao;
}

void PreencherEmitente(TEmit& emit, const TDadosEmpresa& empresa)
{
    emit.CNPJCPF = empresa.CNPJ;
    emit.IE = empresa.INSC_ESTADUAL;
    emit.xNome = empresa.RAZAO_SOCIAL;
    emit.xFant = empresa.NOME_FANTASIA;
    // Cleared, so no IEST already held by emit is declared.
    emit.IEST.clear();
    emit.IM = empresa.INSC_MUNICIPAL;
    TenderEmit& ender = emit.EnderEmit;
    ender.fone = empresa.TELEFONE;
    // The postal code's digits as a number: "01310-100" becomes 1310100, its leading zero lost; a
    // blank code gives 0.
    ender.CEP = Inteiro(Digitos(empresa.END_CEP.trimmed()));
    ender.xLgr = empresa.END_ENDERECO;
    ender.nro = empresa.END_NUMERO;
    ender.xCpl = empresa.END_COMPLEMENTO;
    ender.xBairro = empresa.END_BAIRRO;
    ender.cMun = empresa.END_IDCIDADE;
    ender.xMun = empresa.END_CIDADE;
    ender.UF = empresa.END_UF;
}

void PreencherBarrasEscala(TProd& prod, const QString& produto, const QString& barras, const QString& INDESCALA)
{
    prod.cEAN = barras;
    // Blank is tested first; any barcode failing GTINValido also becomes "SEM GTIN", and cEANTrib
    // always repeats cEAN.
    if (barras.trimmed().isEmpty() || !TFisValidador::GTINValido(barras))
        prod.cEAN = QStringLiteral("SEM GTIN");
    prod.cEANTrib = prod.cEAN;
    prod.indEscala = IndicadorEscala(INDESCALA);
    // Only the not-relevant indicator looks up the maker's CNPJ; relevant and none leave CNPJFab
    // as it was.
    if (prod.indEscala == TnfIndEscala::ieNaoRelevante) {
        prod.CNPJFab = TUtilitarios::GetCNPJFabricante(produto);
        // "Not relevant" without the maker's CNPJ is refused: the indicator is left out.
        if (prod.CNPJFab.isEmpty())
            prod.indEscala = TnfIndEscala::ieNenhum;
    }
}

bool CopiarRetencaoCompra(TICMS& icms, const TCompraItemFiscal& compra, Currency quantidade)
{
    // The purchase's amount x units sold / units bought, rounded once (NBR 5891): twelve units of
    // a box of 12 carry the box's amount, never the per-unit figure rounded twelve times.
    auto parte = [&](Currency total, Currency porUnidade) {
        // With units bought known the share is total × sold / bought: 10,00 for 3 units with 1
        // sold gives 3,33; without them the per-unit figure × quantity, rounded once.
        if (compra.UNIDADES > Currency(0))
            return Currency::multiplicarDividirABNT(total, quantidade, compra.UNIDADES, 2);
        return (porUnidade * quantidade).arredondarABNT(2);
    };
    const Currency zero;
    const bool retido = compra.TotalVBCSTRet != zero || compra.TotalVICMSSTRet != zero
                        || compra.VBCSTRet != zero || compra.VICMSSTRet != zero;
    // A purchase under CST 10 carries the ST the supplier retained as substitute in VBCST/VICMSST
    // and no retained figures: that is the ST this sale repeats.
    const bool substituto = compra.TotalVBCST != zero || compra.TotalVICMSST != zero || compra.VBCST != zero
                            || compra.VICMSST != zero;
    // Retained figures win over the substitute's: with both set, only the retained base and amount
    // are copied.
    if (retido) {
        icms.vBCSTRet = parte(compra.TotalVBCSTRet, compra.VBCSTRet);
        icms.vICMSSTRet = parte(compra.TotalVICMSSTRet, compra.VICMSSTRet);
    } else if (substituto) {
        icms.vBCSTRet = parte(compra.TotalVBCST, compra.VBCST);
        icms.vICMSSTRet = parte(compra.TotalVICMSST, compra.VICMSST);
    }
    // Written on every call, also when the result is false.
    icms.vICMSSubstituto = parte(compra.TotalVICMSSubstituto, compra.VICMSSubstituto);
    return retido || substituto;
}

QString ItemSemRetido(int nItem, const QString& xProd)
{
    return QStringLiteral("nº %1 (%2)").arg(nItem).arg(xProd.trimmed());
}

QString MsgSemRetido(const QStringList& AItens)
{
    // Empty for no items, so the caller can skip the notice.
    if (AItens.isEmpty())
        return {};
    return QStringLiteral("O ICMS-ST retido anteriormente não foi informado no(s) item(ns) %1: nenhuma compra lançada "
                          "e não cancelada desta empresa traz o ST retido desse produto. A nota segue sem esses "
                          "valores.")
        .arg(AItens.join(QStringLiteral(", ")));
}

int ContribuinteICMS(const QString& ACONTRIBUINTE_ICMS, const QString& AIE)
{
    // A blank indicator looks at the registration's digits: "ISENTO" or blank has none and gives
    // 9, "123.456" gives 1; a filled indicator that is no number reads as 1.
    if (ACONTRIBUINTE_ICMS.trimmed().isEmpty())
        return Digitos(AIE).isEmpty() ? 9 : 1;
    return Inteiro(ACONTRIBUINTE_ICMS, 1);
}

void PreencherSituacaoICMS(TICMS& icms, int regime, int cst, int csosn, Currency REDBC_ICMS)
{
    // Under the Simples Nacional (CRT 1, 4) the item's group is its CSOSN's: no CST is declared,
    // and no rule of a CST judges its values.
    icms.CST = regime == 1 || regime == 4 ? TCSTIcms::cstVazio
                                          : StrToCSTIcms(QStringLiteral("%1").arg(cst, 2, 10, QLatin1Char('0')));
    // Regime 2 gets both a CST and a CSOSN; other regimes keep whatever CSOSN icms already had.
    if (regime == 1 || regime == 2 || regime == 4)
        icms.CSOSN = StrToCSOSNIcms(QString::number(csosn));
    // The rate of the reduction the base carries (the counter's and the wizard's computation
    // reduce it by the product's REDBC_ICMS). Under the Simples Nacional the item's CSOSN rules and
    // no reduction of the product's CST was applied.
    if (!RegimeSimplesNacional(regime) && (cst == 20 || cst == 70))
        icms.pRedBC = REDBC_ICMS.arredondarABNT(2);
}

void PreencherTotaisReforma(TNFe& nfe, const TSomaReforma& soma, Currency vNFTot)
{
    // Each total is written only when its sum is positive; vNFTot is set only inside the IBS/CBS
    // branch.
    if (soma.seletivo > Currency())
        nfe.Total.ISTot.vIS = soma.seletivo.toDouble();
    if (soma.ibsUF > Currency() || soma.ibsMun > Currency() || soma.cbs > Currency()) {
        TIBSCBSTot& t = nfe.Total.IBSCBSTot;
        t.vBCIBSCBS = soma.base.toDouble();
        t.gIBS.vIBS = (soma.ibsUF + soma.ibsMun).toDouble();
        t.gIBS.gIBSUFTot.vIBSUF = soma.ibsUF.toDouble();
        t.gIBS.gIBSMunTot.vIBSMun = soma.ibsMun.toDouble();
        t.gCBS.vCBS = soma.cbs.toDouble();
        nfe.Total.vNFTot = vNFTot.toDouble();
    }
}

int CodigoNumericoChave(int nNF)
{
    // Draws again each time the code equals nNF + 10; the loop ends once another code is drawn.
    int codigo = GerarCodigoAleatorioDFe(nNF, 8);
    while (codigo == nNF + 10)
        codigo = GerarCodigoAleatorioDFe(nNF, 8);
    return codigo;
}

std::optional<TnfFormaPagamento> FormaPagamento(const QString& ATipo)
{
    // Trimmed and uppercased, so " fpDinheiro " matches; each kind is compared as stored, and any
    // other gives nullopt.
    const QString tipo = ATipo.trimmed().toUpper();
    using F = TnfFormaPagamento;
    if (tipo == QLatin1String("FPCREDITOLOJA"))
        return F::fpCreditoLoja;
    if (tipo == QLatin1String("FBOLETO"))
        return F::fpBoletoBancario;
    if (tipo == QLatin1String("FPDINHEIRO"))
        return F::fpDinheiro;
    if (tipo == QLatin1String("FPINSTANTANEO"))
        return F::fpPagamentoInstantaneoEstatico;
    if (tipo == QLatin1String("FPCARTAODEBITO"))
        return F::fpCartaoDebito;
    if (tipo == QLatin1String("FPCARTAOCREDITO"))
        return F::fpCartaoCredito;
    if (tipo == QLatin1String("FPCHEQUE"))
        return F::fpCheque;
    return std::nullopt;
}

TnfBandeiraCartao BandeiraPorCodigo(const QString& codigo)
{
    QString texto = codigo.trimmed();
    if (texto.isEmpty())
        return bcNaoInformado;
    // A single character gets a leading zero, "1" becoming "01"; longer codes pass unchanged, and
    // a code StrToBandeiraCartao rejects reads as not informed.
    if (texto.size() == 1)
        texto.prepend(u'0');
    bool ok = false;
    const TnfBandeiraCartao bandeira = StrToBandeiraCartao(ok, texto);
    return ok ? bandeira : bcNaoInformado;
}

TnfIndEscala IndicadorEscala(const QString& INDESCALA)
{
    const QString valor = INDESCALA.trimmed().toUpper();
    if (valor == QLatin1String("SIM") || valor == QLatin1String("S"))
        return TnfIndEscala::ieRelevante;
    if (valor == QLatin1String("NAO") || valor == QLatin1String("N"))
        return TnfIndEscala::ieNaoRelevante;
    return TnfIndEscala::ieNenhum;
}

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Never returns: after the warning it throws, so no line after a call to it runs and callers need
// no return of their own.
[[noreturn]] void Abortar(int nItem, const QString& xProd, const QString& linhas)
{
    TSistemaMensagens::Atencao(QStringLiteral("Item %1 - Produto: %2").arg(nItem).arg(xProd) + CRLF + CRLF + linhas);
    throw EGeracaoAbortada();
}

QString LinhasCodigoInvalido(const QString& inicio, const QString& codigo, const QString& erro)
{
    return inicio + u'"' + codigo + u'"' + CRLF + QStringLiteral("Corrija no cadastro do produto antes de emitir a NFe.")
           + CRLF + CRLF + QStringLiteral("Erro: ") + erro;
}

// The reduction is declared as given, the effective rate from AliquotaEfetiva over the full rate.
void Reduzir(TgRed& gRed, Currency aliquota, Currency pRedAliq)
{
    gRed.pRedAliq = pRedAliq.toDouble();
    gRed.pAliqEfet = AliquotaEfetiva(aliquota, pRedAliq).toDouble();
}

} // namespace

void PreencherReformaItem(TDetCollectionItem& det, const TReformaItem& r, int nItem, const QString& xProd, int modelo,
                          TSomaReforma& soma)
{
    const QString configure = QStringLiteral("Configure no cadastro do produto antes de emitir a NFe.");
    // The IBS/CBS group is filled only when a rate is positive; its CST and classification are
    // checked before det is touched.
    if (r.ALIQ_IBS_UF > Currency() || r.ALIQ_IBS_MUN > Currency() || r.ALIQ_CBS > Currency()) {
        if (r.CST_IBS_CBS.isEmpty())
            Abortar(nItem, xProd,
                    QStringLiteral("CST IBS/CBS não configurado!") + CRLF
                        + QStringLiteral("Configure o CST IBS/CBS no cadastro do produto antes de emitir a NFe."));
        if (r.CCLASS_TRIB.isEmpty())
            Abortar(nItem, xProd, QStringLiteral("Classificação Tributária (cClassTrib) não configurada!") + CRLF + configure);
        TIBSCBS& grupo = det.Imposto.IBSCBS;
        // A parse error derived from std::exception becomes the warning; the EGeracaoAbortada
        // thrown inside the handler is not caught by it and leaves the function.
        try {
            grupo.CST = StrToCSTIBSCBS(r.CST_IBS_CBS);
        } catch (const std::exception& erro) {
            Abortar(nItem, xProd,
                    LinhasCodigoInvalido(QStringLiteral("CST IBS/CBS inválido: "), r.CST_IBS_CBS,
                                         QString::fromUtf8(erro.what())));
        }
        grupo.cClassTrib = r.CCLASS_TRIB;
        TgIBSCBS& g = grupo.gIBSCBS;
        g.vBC = r.VLR_BASE_IBS_CBS.toDouble();
        g.gIBSUF.pIBSUF = r.ALIQ_IBS_UF.toDouble();
        g.gIBSUF.vIBSUF = r.VLR_IBS_UF.toDouble();
        g.gIBSMun.pIBSMun = r.ALIQ_IBS_MUN.toDouble();
        g.gIBSMun.vIBSMun = r.VLR_IBS_MUN.toDouble();
        // vIBS is the state and municipal amounts added, as the totals' vIBS is.
        g.vIBS = (r.VLR_IBS_UF + r.VLR_IBS_MUN).toDouble();
        g.gCBS.pCBS = r.ALIQ_CBS.toDouble();
        g.gCBS.vCBS = r.VLR_CBS.toDouble();
        // One PRED_IBS reduces both the state and municipal rates; PRED_CBS the CBS alone.
        if (r.PRED_IBS > Currency()) {
            Reduzir(g.gIBSUF.gRed, r.ALIQ_IBS_UF, r.PRED_IBS);
            Reduzir(g.gIBSMun.gRed, r.ALIQ_IBS_MUN, r.PRED_IBS);
        }
        if (r.PRED_CBS > Currency())
            Reduzir(g.gCBS.gRed, r.ALIQ_CBS, r.PRED_CBS);
        // The group is written whatever the model, but its amounts reach soma only when
        // CSTIBSCBSTemGrupo accepts the CST for this model.
        if (CSTIBSCBSTemGrupo(grupo.CST, modelo)) {
            soma.base += r.VLR_BASE_IBS_CBS;
            soma.ibsUF += r.VLR_IBS_UF;
            soma.ibsMun += r.VLR_IBS_MUN;
            soma.cbs += r.VLR_CBS;
        }
    }

    // The selective-tax group needs both rate and value above 0; a rate with a zero value writes
    // nothing.
    if (r.ALIQ_IS > Currency() && r.VLR_IS > Currency()) {
        if (r.CST_IS.isEmpty())
            Abortar(nItem, xProd, QStringLiteral("CST IS (Imposto Seletivo) não configurado!") + CRLF + configure);
        if (r.CCLASS_TRIB_IS.isEmpty())
            Abortar(nItem, xProd, QStringLiteral("Classificação Tributária IS não configurada!") + CRLF + configure);
        TgIS& is = det.Imposto.ISel;
        try {
            is.CSTIS = StrToCSTIS(r.CST_IS);
        } catch (const std::exception& erro) {
            Abortar(nItem, xProd,
                    LinhasCodigoInvalido(QStringLiteral("CST IS inválido: "), r.CST_IS, QString::fromUtf8(erro.what())));
        }
        is.cClassTribIS = r.CCLASS_TRIB_IS;
        is.vBCIS = r.VLR_BASE_IS.toDouble();
        is.pIS = r.ALIQ_IS.toDouble();
        is.vIS = r.VLR_IS.toDouble();
        // uTrib and qTrib come from det.Prod, so the item's product group must be filled before
        // this call.
        is.uTrib = det.Prod.uTrib;
        is.qTrib = det.Prod.qTrib.toDouble();
        // The selective tax is summed for every model, unlike the IBS/CBS amounts.
        soma.seletivo += r.VLR_IS;
    }
}

} // namespace GeracaoDFe
