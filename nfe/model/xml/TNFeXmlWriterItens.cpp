// The items of the document: one det per item with its product group and every product
// sub-group (import declarations, NVE, export, batches, vehicle, medicine, weapon, fuel), and
// the head of the item's imposto group, which decides which tax groups the item gets.

#include <QDate>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterGrupos.h"

using namespace nfe_xml;
using enum TFisTipoCampo;
using DigitosDFe::SomenteDigitos;

namespace {

// Builds the XML for the document's items. GerarDet walks the model's item list and calls
// GerarDetItem for each entry. GerarDetItem puts together the prod group from GerarProd, the
// imposto group from GerarImposto and the item's trailing fields. GerarProd reads the layout
// version from FNFe.infNFe.Versao and calls one generator per product sub-group; each sub-group
// writes its own fields and raises its own alerts. Some helpers write back into the model: the
// GTIN placeholder and the homologation description stay in FNFe after writing. Count limits never
// drop elements: every entry is written first, and an alert is raised afterwards.
const QString SemGtin = QStringLiteral("SEM GTIN");
// Overwrites xProd of the first item when the document is a model 65 issued in the homologation
// environment; see GerarProd.
const QString DescricaoHomologacao = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
// The GLP product code whose origin shares are written.
constexpr int CodigoANPGLP = 210203001;

// The digits of a model text: the text itself (shared, not copied) when it is empty or holds only
// digits, as the item's codes mostly do.
QString Digitos(const QString& texto)
{
    // CEST, CFOP and nItemPed pass through here. A text that mixes digits with other characters is
    // replaced by the result of SomenteDigitos. An empty text is returned as it is, so an empty
    // CEST stays empty and GerarProd can still test it with isEmpty.
    return texto.isEmpty() || DigitosDFe::SoDigitos(texto) ? texto : SomenteDigitos(texto);
}

} // namespace

// Returns one det element per model item, in model order. GerarDetItem does the work for each one.
QList<TXmlElemento> TNFeXmlWriter::GerarDet()
{
    QList<TXmlElemento> itens;
    // The index i is passed on rather than the item, so that every generator down the chain reads
    // and writes the same entry in FNFe.Det.
    for (int i = 0; i < FNFe.Det.Count(); ++i)
        itens.append(GerarDetItem(i));
    // More than 990 items only raises an occurrence alert; every item has already been built and
    // stays in the returned list.
    if (FNFe.Det.Count() > 990)
        RegistrarAlertaOcorrencias(QStringLiteral("H02"), QStringLiteral("nItem"), 990, NumeroDoItem);
    return itens;
}

// Builds one det element. The children are added in a fixed sequence, and that sequence is the
// order they appear in the XML: prod, imposto, the optional return-tax group, infAdProd, obsItem,
// vItem, then the referenced documents.
TXmlElemento TNFeXmlWriter::GerarDetItem(int i)
{
    const TDetCollectionItem& item = FNFe.Det[i];
    TXmlElemento det = CriarGrupo(QStringLiteral("det"));
    // The nItem attribute comes from the model's Prod.nItem, not from the loop index. Numbering is
    // therefore whatever the caller stored, with no check that it runs in sequence.
    det.DefinirAtributo(QStringLiteral("nItem"), QString::number(item.Prod.nItem));
    det.AdicionarFilho(GerarProd(i));
    det.AdicionarFilho(GerarImposto(i));
    // The return-tax group is written only when pDevol passes Positivo. A zero or negative
    // percentage leaves it out.
    if (Positivo(item.pDevol))
        det.AdicionarFilho(GerarImpostoDevol(i));
    // Minimum length 1 with required flag 0, so infAdProd is optional.
    det.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("V01"), QStringLiteral("infAdProd"), 1, 500, 0,
                                   item.infAdProd, QStringLiteral("Informações adicionais do Produto")));
    // GerarObsItem and GerarDFeReferenciado are added without a check at this level; any decision
    // on whether they appear is theirs.
    det.AdicionarFilho(GerarObsItem(i));
    det.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("V01"), QStringLiteral("vItem"), 1, 15, 0, item.vItem,
                                     QStringLiteral("Valor total do Item")));
    // The referenced-document group is built from the item's own DFeReferenciado data.
    det.AdicionarFilho(GerarDFeReferenciado(item.DFeReferenciado));
    return det;
}

// Writes a barcode field. gtin is taken by non-const reference, so the placeholder assigned here
// replaces the model's value. A second write of the same document therefore sees the placeholder,
// not a blank.
TXmlElemento TNFeXmlWriter::EmitirGTIN(const QString& ID, const QString& TAG, QString& gtin, const QString& Descricao)
{
    // From 2 December 2018 on, layout 4.00 takes "SEM GTIN" for an item without barcode; the
    // model keeps it.
    if (QStringView(gtin).trimmed().isEmpty() && FNFe.infNFe.Versao >= 4 && FNFe.Ide.dEmi.date() > QDate(2018, 12, 1))
        gtin = SemGtin;
    // The field is written with minimum length 0 and the required flag set, so an empty code still
    // yields the tag.
    TXmlElemento e = EmitirCampo(tcStr, ID, TAG, 0, 14, 1, gtin, Descricao);
    // A blank code is written empty, so it is not checked either.
    if (!QStringView(gtin).trimmed().isEmpty() && gtin != SemGtin) {
        const QString problema = ValidarGTIN(gtin);
        if (!problema.isEmpty())
            RegistrarAlerta(ID, TAG, problema, Descricao);
    }
    return e;
}

// Builds the prod group. prod is a non-const reference because both the GTIN helper and the
// homologation rule below change the model. Children are appended in the order the layout expects,
// and several fields and groups depend on the layout version.
TXmlElemento TNFeXmlWriter::GerarProd(int i)
{
    TProd& prod = FNFe.Det[i].Prod;
    const double versao = FNFe.infNFe.Versao;
    TXmlElemento e = CriarGrupo(QStringLiteral("prod"));

    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I02"), QStringLiteral("cProd"), 1, 60, 1, prod.cProd,
                                 QStringLiteral("Código do produto ou serviço")));
    e.AdicionarFilho(EmitirGTIN(QStringLiteral("I03"), QStringLiteral("cEAN"), prod.cEAN,
                                QStringLiteral("Código de Barra do Item")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I03a"), QStringLiteral("cBarra"), 3, 30, 0, prod.cBarra,
                                 QStringLiteral("Código de Barras próprio ou de terceiros")));
    // Only the first item is changed, and only for model 65 in homologation. The new description
    // is written into the model before xProd is emitted, so the XML and FNFe agree afterwards.
    if (prod.nItem == 1 && FNFe.Ide.tpAmb == TFisTipoAmbiente::taHomologacao && FNFe.Ide.modelo == 65)
        prod.xProd = DescricaoHomologacao;
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I04"), QStringLiteral("xProd"), 1, 120, 1, prod.xProd,
                                 QStringLiteral("Descrição do Produto ou Serviço")));
    // NCM is required from layout version 2 on and optional before that.
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I05"), QStringLiteral("NCM"), 2, 8, versao >= 2 ? 1 : 0,
                                 prod.NCM, QStringLiteral("Código NCM")));
    e.AdicionarFilhos(GerarNVE(prod));

    // CEST is reduced to digits once here; both version branches below use the same value.
    const QString cest = Digitos(prod.CEST);
    const QString descricaoCEST = QStringLiteral("Código Identificador da Substitução Tributária");
    // In version 4, CEST, indEscala and CNPJFab are written only when the digit-only CEST is
    // non-empty, and that CEST is required. cBenef and the credit groups from GerarGCred are
    // written whatever the CEST.
    if (versao >= 4) {
        if (!cest.isEmpty()) {
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I05c"), QStringLiteral("CEST"), 7, 7, 1, cest,
                                         descricaoCEST));
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I05d"), QStringLiteral("indEscala"), 1, 1, 0,
                                         IndEscalaToStr(prod.indEscala),
                                         QStringLiteral("Indicador de Escala de Produção")));
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I05e"), QStringLiteral("CNPJFab"), 14, 14, 0,
                                         prod.CNPJFab, QStringLiteral("CNPJ do Fabricante da Mercadoria")));
        }
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I05f"), QStringLiteral("cBenef"), 8, 10, 0, prod.cBenef,
                                     QStringLiteral("Código de Benefício Fiscal na UF aplicado ao item")));
        e.AdicionarFilhos(GerarGCred(i));
    } else {
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I05w"), QStringLiteral("CEST"), 7, 7, 0, cest,
                                     descricaoCEST));
    }
    e.AdicionarFilho(EmitirCampo(
        tcStr, QStringLiteral("I06"), QStringLiteral("tpCredPresIBSZFM"), 1, 1, 0,
        TpCredPresIBSZFMToStr(prod.tpCredPresIBSZFM),
        QStringLiteral("Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
                       "presumido na ZFM")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I06"), QStringLiteral("EXTIPI"), 2, 3, 0, prod.EXTIPI,
                                 QStringLiteral("EX_TIPI")));
    // CFOP is written as a special-type field over its digits only, with exactly 4 characters
    // required.
    e.AdicionarFilho(EmitirCampo(tcEsp, QStringLiteral("I08"), QStringLiteral("CFOP"), 4, 4, 1,
                                 Digitos(prod.CFOP), QStringLiteral("CFOP")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I09"), QStringLiteral("uCom"), 1, 6, 1, prod.uCom,
                                 QStringLiteral("Unidade Comercial")));
    e.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("I10"), QStringLiteral("qCom"), 0, 15, 1, prod.qCom,
                                   QStringLiteral("Quantidade Comercial")));
    e.AdicionarFilho(EmitirDecimal(FormatoValor10ou4, QStringLiteral("I10a"), QStringLiteral("vUnCom"), 0, 21, 1,
                                   prod.vUnCom, QStringLiteral("Valor Unitário de Comercialização")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("I11"), QStringLiteral("vProd"), 0, 15, 1, prod.vProd,
                                   QStringLiteral("Valor Total Bruto dos Produtos ou Serviços")));
    e.AdicionarFilho(EmitirGTIN(QStringLiteral("I12"), QStringLiteral("cEANTrib"), prod.cEANTrib,
                                QStringLiteral("Código de Barra do Item Tributação")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I12a"), QStringLiteral("cBarraTrib"), 3, 30, 0,
                                 prod.cBarraTrib,
                                 QStringLiteral("Código de Barras próprio ou de terceiros (Tributação)")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I13"), QStringLiteral("uTrib"), 1, 6, 1, prod.uTrib,
                                 QStringLiteral("Unidade Tributável")));
    e.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("I14"), QStringLiteral("qTrib"), 0, 15, 1, prod.qTrib,
                                   QStringLiteral("Quantidade Tributável")));
    e.AdicionarFilho(EmitirDecimal(FormatoValor10ou4, QStringLiteral("I14a"), QStringLiteral("vUnTrib"), 0, 21, 1,
                                   prod.vUnTrib, QStringLiteral("Valor unitário de Tributação")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("I15"), QStringLiteral("vFrete"), 0, 15, 0, prod.vFrete,
                                   QStringLiteral("Valor Total do Frete")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("I16"), QStringLiteral("vSeg"), 0, 15, 0, prod.vSeg,
                                   QStringLiteral("Valor Total do Seguro")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("I17"), QStringLiteral("vDesc"), 0, 15, 0, prod.vDesc,
                                   QStringLiteral("Valor do desconto")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("I17a"), QStringLiteral("vOutro"), 0, 15, 0, prod.vOutro,
                                   QStringLiteral("Outras Despesas Acessórias")));
    // indTot exists only from version 2 on, and there it is required.
    if (versao >= 2)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I17b"), QStringLiteral("indTot"), 1, 1, 1,
                                     IndicadorTotalToStr(prod.IndTot),
                                     QStringLiteral("Indicador de soma no total da NFe")));
    // indBemMovelUsado is written only in version 4 and only when its value is tieSim. Any other
    // value omits the tag.
    if (versao >= 4 && prod.indBemMovelUsado == TIndicadorEx::tieSim)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I17c"), QStringLiteral("indBemMovelUsado"), 1, 1, 1,
                                     IndicadorExToStr(prod.indBemMovelUsado),
                                     QStringLiteral("Indicador de fornecimento de bem móvel usado")));
    // Import declarations and export details come before the order fields. Each helper returns a
    // list that can be empty, and an empty list adds nothing.
    e.AdicionarFilhos(GerarDI(prod));
    e.AdicionarFilhos(GerarDetExport(prod));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I30"), QStringLiteral("xPed"), 1, 15, 0, prod.xPed,
                                 QStringLiteral("Pedido")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I31"), QStringLiteral("nItemPed"), 1, 6, 0,
                                 Digitos(prod.nItemPed),
                                 QStringLiteral("Item do Pedido de Compra da DI – adição")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I70"), QStringLiteral("nFCI"), 36, 36, 0, prod.nFCI,
                                 QStringLiteral("Número de Controle da FCI")));
    // Batch tracking is written only from version 4 on; older layouts carry lot data inside med
    // instead (see GerarMed).
    if (versao >= 4)
        e.AdicionarFilhos(GerarRastro(prod));
    // The layout makes these groups a choice; the writer writes each one that is filled.
    if (!prod.veicProd.chassi.trimmed().isEmpty())
        e.AdicionarFilho(GerarVeicProd(prod.veicProd));
    e.AdicionarFilhos(GerarMed(prod));
    e.AdicionarFilhos(GerarArma(prod));
    // A fuel code below 1, which includes the default 0, leaves out the comb group.
    if (prod.comb.cProdANP >= 1)
        e.AdicionarFilho(GerarComb(prod.comb));
    const QString descricaoRECOPI = QStringLiteral("Número do RECOPI");
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("L109"), QStringLiteral("nRECOPI"), 20, 20, 0, prod.nRECOPI,
                                 descricaoRECOPI));
    // nRECOPI is always emitted, but it is validated only when it is not blank. A blank one is
    // written without an alert.
    if (!prod.nRECOPI.trimmed().isEmpty() && !ValidarRECOPI(prod.nRECOPI))
        RegistrarAlerta(QStringLiteral("L109"), QStringLiteral("nRECOPI"), ConteudoInvalido, descricaoRECOPI);
    return e;
}

// Writes one NVE field per entry. Each entry is validated by ValidarNVE, and a failure raises an
// alert, but the field is kept.
QList<TXmlElemento> TNFeXmlWriter::GerarNVE(const TProd& prod)
{
    QList<TXmlElemento> lista;
    const QString descricao = QStringLiteral("Nomenclatura de Valor Aduaneiro e Estatística");
    for (int i = 0; i < prod.NVE.Count(); ++i) {
        const QString& nve = prod.NVE[i].NVE;
        lista.append(EmitirCampo(tcStr, QStringLiteral("I05a"), QStringLiteral("NVE"), 6, 6, 0, nve, descricao));
        if (!ValidarNVE(nve))
            RegistrarAlerta(QStringLiteral("I05a"), QStringLiteral("NVE"), ConteudoInvalido, descricao);
    }
    // More than 8 entries raises an alert. All of them have already been written.
    if (prod.NVE.Count() > 8)
        RegistrarAlertaOcorrencias(QStringLiteral("I05a"), QStringLiteral("NVE"), 8, NumeroDoItem);
    return lista;
}

// Builds one DI group per import declaration, each with its additions. The versio-3 fields are
// emitted inside the same group, between dDesemb and cExportador.
QList<TXmlElemento> TNFeXmlWriter::GerarDI(const TProd& prod)
{
    QList<TXmlElemento> lista;
    const double versao = FNFe.infNFe.Versao;
    for (int i = 0; i < prod.DI.Count(); ++i) {
        const TDICollectionItem& di = prod.DI[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("DI"));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I19"), QStringLiteral("nDI"), 1, 15, 1, di.nDi,
                                     QStringLiteral("Numero do Documento de Importação DI/DSI/DA")));
        // The dates pass through Valor before being written as tcDat fields with exactly 10
        // characters.
        e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("I20"), QStringLiteral("dDI"), 10, 10, 1, Valor(di.dDi),
                                     QStringLiteral("Data de registro da DI/DSI/DA")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I21"), QStringLiteral("xLocDesemb"), 1, 60, 1,
                                     di.xLocDesemb, QStringLiteral("Local de Desembaraço")));
        const QString descricaoUF = QStringLiteral("Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I22"), QStringLiteral("UFDesemb"), 2, 2, 1, di.UFDesemb,
                                     descricaoUF));
        // UFDesemb is always validated, even when empty. UFTerceiro below is checked only when it
        // is filled.
        if (!ValidarSiglaUF(di.UFDesemb))
            RegistrarAlerta(QStringLiteral("I22"), QStringLiteral("UFDesemb"), ConteudoInvalido, descricaoUF);
        e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("I23"), QStringLiteral("dDesemb"), 10, 10, 1,
                                     Valor(di.dDesemb), QStringLiteral("Data do Desembaraço Aduaneiro")));
        // Transport way, AFRMM, intermediation, the third party's CNPJ and UFTerceiro exist only
        // from layout version 3 on.
        if (versao >= 3) {
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I23a"), QStringLiteral("tpViaTransp"), 2, 2, 1,
                                         TipoViaTranspToStr(di.tpViaTransp),
                                         QStringLiteral("Via de Transporte Internacional")));
            // vAFRMM is required only when the transport way is tvMaritima, and optional for every
            // other way.
            e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("I23b"), QStringLiteral("vAFRMM"), 0, 15,
                                           di.tpViaTransp == TnfTipoViaTransp::tvMaritima ? 1 : 0, di.vAFRMM,
                                           QStringLiteral("Valor da AFRMM")));
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I23c"), QStringLiteral("tpIntermedio"), 1, 1, 1,
                                         TipoIntermedioToStr(di.tpIntermedio), QStringLiteral("Forma de Importação")));
            // The third-party document is written through EmitirCNPJouCPF, with the IDs for CNPJ
            // and CPF passed in.
            e.AdicionarFilho(EmitirCNPJouCPF(QStringLiteral("I23d"), QStringLiteral("I23d1"), true, 0, di.CNPJ));
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), 2, 2, 0,
                                         di.UFTerceiro, QStringLiteral("Sigla da UF")));
            if (!di.UFTerceiro.isEmpty() && !ValidarSiglaUF(di.UFTerceiro))
                RegistrarAlerta(QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), ConteudoInvalido,
                                QStringLiteral("Sigla da UF"));
        }
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I24"), QStringLiteral("cExportador"), 1, 60, 1,
                                     di.cExportador, QStringLiteral("Código do exportador")));
        // The additions are appended after cExportador, which makes them the last children of each
        // DI.
        e.AdicionarFilhos(GerarAdi(di));
        lista.append(e);
    }
    // The limit of 100 declarations per item is reported as an alert only; the list is returned
    // complete.
    if (prod.DI.Count() > 100)
        RegistrarAlertaOcorrencias(QStringLiteral("I18"), QStringLiteral("DI"), 100, NumeroDoItem);
    return lista;
}

// Builds one adi group per addition of a declaration. The drawback number is validated only when
// it is not blank.
QList<TXmlElemento> TNFeXmlWriter::GerarAdi(const TDICollectionItem& di)
{
    QList<TXmlElemento> lista;
    const QString descricaoDrawback = QStringLiteral("Número do Drawback");
    for (int i = 0; i < di.adi.Count(); ++i) {
        const TAdiCollectionItem& adi = di.adi[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("adi"));
        // nAdicao is optional (flag 0) while nSeqAdic is required; both are integers of 1 to 3
        // digits.
        e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("I26"), QStringLiteral("nAdicao"), 1, 3, 0, adi.nAdicao,
                                     QStringLiteral("Numero da Adição")));
        e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("I27"), QStringLiteral("nSeqAdic"), 1, 3, 1, adi.nSeqAdi,
                                     QStringLiteral("Numero seqüencial do item dentro da adição")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I28"), QStringLiteral("cFabricante"), 1, 60, 1,
                                     adi.cFabricante, QStringLiteral("Fabricante")));
        e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("I29"), QStringLiteral("vDescDI"), 0, 15, 0,
                                       adi.vDescDI, QStringLiteral("Valor do desconto do item da DI – adição")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I29a"), QStringLiteral("nDraw"), 9, 20, 0, adi.nDraw,
                                     descricaoDrawback));
        // A blank drawback is written as it is, with no alert.
        if (!adi.nDraw.trimmed().isEmpty() && !ValidarNumeroDrawback(adi.nDraw))
            RegistrarAlerta(QStringLiteral("I29a"), QStringLiteral("nDraw"), ConteudoInvalido, descricaoDrawback);
        lista.append(e);
    }
    // More than 999 additions raises an alert against the current item number.
    if (di.adi.Count() > 999)
        RegistrarAlertaOcorrencias(QStringLiteral("I25"), QStringLiteral("adi"), 999, NumeroDoItem);
    return lista;
}

// Builds one detExport group per export entry. The drawback field is always present; the
// indirect-export subgroup is added only under the condition below.
QList<TXmlElemento> TNFeXmlWriter::GerarDetExport(const TProd& prod)
{
    QList<TXmlElemento> lista;
    const QString descricaoDrawback = QStringLiteral("Número do Drawback");
    for (int i = 0; i < prod.detExport.Count(); ++i) {
        const TdetExportCollectionItem& exp = prod.detExport[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("detExport"));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I51"), QStringLiteral("nDraw"), 9, 20, 0, exp.nDraw,
                                     descricaoDrawback));
        if (!exp.nDraw.trimmed().isEmpty() && !ValidarNumeroDrawback(exp.nDraw))
            RegistrarAlerta(QStringLiteral("I51"), QStringLiteral("nDraw"), ConteudoInvalido, descricaoDrawback);
        // exportInd is added when either nRE or chNFe is filled. From then on nRE, chNFe and
        // qExport are all required and all validated. With only chNFe filled, the empty nRE is
        // still checked and flagged.
        if (!exp.nRE.isEmpty() || !exp.chNFe.isEmpty()) {
            TXmlElemento ind = CriarGrupo(QStringLiteral("exportInd"));
            const QString descricaoRE = QStringLiteral("Número do Registro de Exportação");
            ind.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I53"), QStringLiteral("nRE"), 12, 12, 1, exp.nRE,
                                           descricaoRE));
            if (!ValidarNumeroRE(exp.nRE))
                RegistrarAlerta(QStringLiteral("I53"), QStringLiteral("nRE"), ConteudoInvalido, descricaoRE);
            const QString descricaoChave = QStringLiteral("Chave de acesso das NF-e referenciadas");
            ind.AdicionarFilho(EmitirCampo(tcEsp, QStringLiteral("I54"), QStringLiteral("chNFe"), 44, 44, 1,
                                           SomenteDigitos(exp.chNFe), descricaoChave));
            // The access key is written as digits only but validated in its original form.
            if (!ValidarChaveAcesso(exp.chNFe))
                RegistrarAlerta(QStringLiteral("I54"), QStringLiteral("chNFe"), ConteudoInvalido, descricaoChave);
            ind.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("I55"), QStringLiteral("qExport"), 0, 15, 1,
                                             exp.qExport, QStringLiteral("Qtde Exportada")));
            e.AdicionarFilho(ind);
        }
        lista.append(e);
    }
    // Up to 500 export entries are allowed before an alert is raised.
    if (prod.detExport.Count() > 500)
        RegistrarAlertaOcorrencias(QStringLiteral("I50"), QStringLiteral("detExport"), 500, NumeroDoItem);
    return lista;
}

// Builds one rastro group per lot. In this writer it is called only for layout version 4, from
// GerarProd.
QList<TXmlElemento> TNFeXmlWriter::GerarRastro(const TProd& prod)
{
    QList<TXmlElemento> lista;
    // The lot number, quantity and both dates are required; cAgreg is optional.
    for (int i = 0; i < prod.rastro.Count(); ++i) {
        const TRastroCollectionItem& lote = prod.rastro[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("rastro"));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I81"), QStringLiteral("nLote"), 1, 20, 1, lote.nLote,
                                     QStringLiteral("Número do Lote do medicamento")));
        e.AdicionarFilho(EmitirDecimal(tcDe3, QStringLiteral("I82"), QStringLiteral("qLote"), 0, 11, 1, lote.qLote,
                                       QStringLiteral("Quantidade de produto no Lote do medicamento")));
        e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("I83"), QStringLiteral("dFab"), 10, 10, 1, Valor(lote.dFab),
                                     QStringLiteral("Data de fabricação")));
        e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("I84"), QStringLiteral("dVal"), 10, 10, 1, Valor(lote.dVal),
                                     QStringLiteral("Data de validade")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("I85"), QStringLiteral("cAgreg"), 1, 20, 0, lote.cAgreg,
                                     QStringLiteral("Código de Agregação")));
        lista.append(e);
    }
    // More than 500 lots raises an alert. The lots are still returned.
    if (prod.rastro.Count() > 500)
        RegistrarAlertaOcorrencias(QStringLiteral("I80"), QStringLiteral("rastro"), 500, NumeroDoItem);
    return lista;
}

// Builds the vehicle group. GerarProd calls it only when the chassis is not blank.
TXmlElemento TNFeXmlWriter::GerarVeicProd(const TveicProd& v)
{
    const bool versao2 = FNFe.infNFe.Versao >= 2;
    TXmlElemento e = CriarGrupo(QStringLiteral("veicProd"));
    // Both lambdas append to e in the order they are called, so the order of calls below is the
    // order of tags in the XML. Every field they write is required.
    const auto texto = [this, &e](TTextoFixo id, TTextoFixo tag, int min, int max, const QString& valor,
                                  TTextoFixo descricao) {
        e.AdicionarFilho(EmitirCampo(tcStr, Literal(id), Literal(tag), min, max, 1, valor,
                                     Literal(descricao)));
    };
    const auto inteiro = [this, &e](TTextoFixo id, TTextoFixo tag, int min, int max, int valor,
                                    TTextoFixo descricao) {
        e.AdicionarFilho(EmitirCampo(tcInt, Literal(id), Literal(tag), min, max, 1, valor,
                                     Literal(descricao)));
    };
    texto(u"J02", u"tpOp", 1, 1, TipoOperacaoToStr(v.tpOP), u"Tipo da operação");
    texto(u"J03", u"chassi", 17, 17, v.chassi, u"Número do chassi");
    texto(u"J04", u"cCor", 1, 4, v.cCor, u"Cor do Veículo");
    texto(u"J05", u"xCor", 1, 40, v.xCor, u"Descrição da Cor");
    texto(u"J06", u"pot", 1, 4, v.pot, u"Potência Motor");
    // Versions from 2 on write the tag cilin; older ones write CM3. The ID and value are the same
    // either way.
    texto(u"J07", versao2 ? TTextoFixo(u"cilin") : TTextoFixo(u"CM3"), 4, 4, v.Cilin, u"Cilindradas");
    texto(u"J08", u"pesoL", 0, 9, v.pesoL, u"Peso Líquido (em kg)");
    texto(u"J09", u"pesoB", 0, 9, v.pesoB, u"Peso Bruto (em kg)");
    texto(u"J10", u"nSerie", 0, 9, v.nSerie, u"Número de série");
    texto(u"J11", u"tpComb", 1, 2, v.tpComb, u"Tipo de combustível");
    texto(u"J12", u"nMotor", 0, 21, v.nMotor, u"Número de Motor");
    // The traction capacity tag is CMT from version 2 on and CMKG before.
    texto(u"J13", versao2 ? TTextoFixo(u"CMT") : TTextoFixo(u"CMKG"), 9, 9, v.CMT, u"Capacidade Máxima de Tração");
    texto(u"J14", u"dist", 0, 4, v.dist, u"Distância entre os eixos");
    inteiro(u"J16", u"anoMod", 0, 4, v.anoMod, u"Ano do Modelo de Fabricação");
    inteiro(u"J17", u"anoFab", 0, 4, v.anoFab, u"Ano de Fabricação");
    texto(u"J18", u"tpPint", 0, 1, v.tpPint, u"Tipo de Pintura");
    inteiro(u"J19", u"tpVeic", 0, 2, v.tpVeic, u"Tipo de Veículo");
    inteiro(u"J20", u"espVeic", 0, 1, v.espVeic, u"Espécie de veículo");
    texto(u"J21", u"VIN", 0, 1, v.VIN, u"Condição do VIN");
    texto(u"J22", u"condVeic", 0, 1, CondicaoVeiculoToStr(v.condVeic), u"Condições do Veículo");
    texto(u"J23", u"cMod", 0, 6, v.cMod, u"Modelo do Veículo");
    // Colour code, seating and restriction exist only from version 2 on, and they are appended
    // after cMod.
    if (versao2) {
        texto(u"J24", u"cCorDENATRAN", 0, 2, v.cCorDENATRAN, u"Código da Cor DENATRAN");
        inteiro(u"J25", u"lota", 1, 3, v.lota, u"Indicador de lotação");
        inteiro(u"J26", u"tpRest", 1, 1, v.tpRest, u"Restrição");
    }
    return e;
}

// Builds one med group per medicine entry. The fields written depend on whether the layout version
// is at least 4.
QList<TXmlElemento> TNFeXmlWriter::GerarMed(const TProd& prod)
{
    QList<TXmlElemento> lista;
    const bool versao4 = FNFe.infNFe.Versao >= 4;
    for (int i = 0; i < prod.med.Count(); ++i) {
        const TMedCollectionItem& med = prod.med[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("med"));
        // Version 4 writes the agency product code and the exemption reason in place of the lot
        // fields; lots then go through rastro.
        if (versao4) {
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("K01a"), QStringLiteral("cProdANVISA"), 6, 13, 1,
                                         med.cProdANVISA, QStringLiteral("Código de Produto da ANVISA")));
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("K01b"), QStringLiteral("xMotivoIsencao"), 1, 255, 0,
                                         med.xMotivoIsencao, QStringLiteral("Código de Produto da ANVISA")));
        } else {
            // Before version 4, lot number, quantity and dates are required inside med itself.
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("K02"), QStringLiteral("nLote"), 1, 20, 1, med.nLote,
                                         QStringLiteral("Número do Lote do medicamento")));
            e.AdicionarFilho(EmitirDecimal(tcDe3, QStringLiteral("K03"), QStringLiteral("qLote"), 0, 11, 1,
                                           med.qLote,
                                           QStringLiteral("Quantidade de produto no Lote do medicamento")));
            e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("K04"), QStringLiteral("dFab"), 10, 10, 1,
                                         Valor(med.dFab), QStringLiteral("Data de fabricação")));
            e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("K05"), QStringLiteral("dVal"), 10, 10, 1,
                                         Valor(med.dVal), QStringLiteral("Data de validade")));
        }
        e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("K06"), QStringLiteral("vPMC"), 0, 15, 1, med.vPMC,
                                       QStringLiteral("Preço Máximo ao Consumidor")));
        lista.append(e);
    }
    // Version 4 accepts 1 med entry per item and older layouts 500. For example, two entries in
    // version 4 raise an alert, but both groups are still written.
    const int limite = versao4 ? 1 : 500;
    if (prod.med.Count() > limite)
        RegistrarAlertaOcorrencias(QStringLiteral("K01"), QStringLiteral("med"), limite, NumeroDoItem);
    return lista;
}

// Builds one arma group per weapon entry, with every field required.
QList<TXmlElemento> TNFeXmlWriter::GerarArma(const TProd& prod)
{
    QList<TXmlElemento> lista;
    for (int i = 0; i < prod.arma.Count(); ++i) {
        const TArmaCollectionItem& arma = prod.arma[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("arma"));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("L02"), QStringLiteral("tpArma"), 1, 1, 1,
                                     TipoArmaToStr(arma.tpArma), QStringLiteral("Indicador do tipo de arma de fogo")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("L03"), QStringLiteral("nSerie"), 1, 15, 1, arma.nSerie,
                                     QStringLiteral("Número de série")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("L04"), QStringLiteral("nCano"), 1, 15, 1, arma.nCano,
                                     QStringLiteral("Numero de série do cano")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("L05"), QStringLiteral("descr"), 1, 256, 1, arma.descr,
                                     QStringLiteral("Descrição completa")));
        lista.append(e);
    }
    // More than 500 weapons raises an alert against the item number.
    if (prod.arma.Count() > 500)
        RegistrarAlertaOcorrencias(QStringLiteral("L01"), QStringLiteral("arma"), 500, NumeroDoItem);
    return lista;
}

// Writes the consumption UF as a required 2-character field and always validates it, so an empty
// UF is flagged. It is shared by the fuel group and by the ICMSCons group.
TXmlElemento TNFeXmlWriter::EmitirUFCons(const QString& UFcons)
{
    const QString descricao = QStringLiteral("Sigla da UF de consumo");
    TXmlElemento e = EmitirCampo(tcStr, QStringLiteral("L120"), QStringLiteral("UFCons"), 2, 2, 1, UFcons, descricao);
    if (!ValidarSiglaUF(UFcons))
        RegistrarAlerta(QStringLiteral("L120"), QStringLiteral("UFcons"), ConteudoInvalido, descricao);
    return e;
}

// Builds the comb group. The layout version and whether any old-style ICMS value is filled decide
// the shape of the group.
TXmlElemento TNFeXmlWriter::GerarComb(const TComb& comb)
{
    const double versao = FNFe.infNFe.Versao;
    TXmlElemento e = CriarGrupo(QStringLiteral("comb"));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("L102"), QStringLiteral("cProdANP"), 9, 9, 1, comb.cProdANP,
                                 QStringLiteral("Código do produto ANP")));
    // Below version 4 the optional pMixGN is written. From version 4 on, the required descANP is
    // written instead, along with the GLP shares when they apply.
    if (versao < 4) {
        // The layout 3.10 share of natural gas; layout 4.00 has no such field.
        e.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("L102a"), QStringLiteral("pMixGN"), 0, 6, 0,
                                       comb.pMixGN, QStringLiteral("Percentual de Gás Natural")));
    } else {
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("LA03"), QStringLiteral("descANP"), 2, 95, 1, comb.descANP,
                                     QStringLiteral("Descrição do produto conforme ANP")));
        // The origin shares and vPart are written only when the fuel code equals CodigoANPGLP.
        if (comb.cProdANP == CodigoANPGLP) {
            // A share of exactly 100 is written with two decimals and counts as optional.
            const auto parcela = [this, &e](TTextoFixo id, TTextoFixo tag, Currency valor,
                                            TTextoFixo descricao) {
                // For example, pGLP = 100 is written as tcDe2 with the required flag 0, while 60.5
                // is written as tcDe4 with the required flag 1.
                const bool cem = valor == Currency(100);
                e.AdicionarFilho(EmitirCampo(cem ? tcDe2 : tcDe4, Literal(id), Literal(tag), 1,
                                             7, cem ? 0 : 1, Valor(valor), Literal(descricao)));
            };
            parcela(u"LA03a", u"pGLP", comb.pGLP, u"Percentual do GLP derivado do petróleo no produto GLP");
            parcela(u"LA03b", u"pGNn", comb.pGNn, u"Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            parcela(u"LA03c", u"pGNi", comb.pGNi, u"Percentual de Gás Natural Importado – GLGNi para o produto GLP");
            e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("LA03d"), QStringLiteral("vPart"), 1, 15, 0,
                                           comb.vPart, QStringLiteral("Valor de partida")));
        }
    }
    // CODIF is written only when it is not blank. When written, it is required.
    if (!comb.CODIF.trimmed().isEmpty())
        e.AdicionarFilho(EmitirCampo(tcEsp, QStringLiteral("L103"), QStringLiteral("CODIF"), 0, 21, 1, comb.CODIF,
                                     QStringLiteral("Código de autorização / registro do CODIF")));
    // qTemp is skipped when it equals the default Currency value, so a quantity of zero never
    // appears.
    if (comb.qTemp != Currency())
        e.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("L104"), QStringLiteral("qTemp"), 1, 16, 1,
                                       comb.qTemp,
                                       QStringLiteral("Quantidade de combustível faturada à temperatura ambiente.")));

    // True when none of the eight old-layout ICMS bases and values passes Positivo, meaning no old
    // fuel ICMS data is filled.
    const bool semICMSAntigo = !Positivo(comb.ICMS.vBCICMS) && !Positivo(comb.ICMS.vICMS)
                               && !Positivo(comb.ICMS.vBCICMSST) && !Positivo(comb.ICMS.vICMSST)
                               && !Positivo(comb.ICMSInter.vBCICMSSTDest) && !Positivo(comb.ICMSInter.vICMSSTDest)
                               && !Positivo(comb.ICMSCons.vBCICMSSTCons) && !Positivo(comb.ICMSCons.vICMSSTCons);
    // From version 2 on, or when no old ICMS value is filled, the group ends with UFCons, CIDE,
    // the optional encerrante, pBio and the origins, and the method returns early. Only a pre-2
    // layout with some ICMS value reaches the code below it.
    if (versao >= 2 || semICMSAntigo) {
        e.AdicionarFilho(EmitirUFCons(comb.UFcons));
        e.AdicionarFilho(GerarCIDE(comb.CIDE));
        // The meter group is written only when nBico is above 0.
        if (comb.encerrante.nBico > 0)
            e.AdicionarFilho(GerarEncerrante(comb.encerrante));
        e.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("LA17"), QStringLiteral("pBio"), 1, 7, 0, comb.pBio,
                                       QStringLiteral("Percentual do índice de mistura do Biodiesel")));
        e.AdicionarFilhos(GerarOrigComb(comb));
        return e;
    }
    // On the old path UFCons is not written at this level; it appears only inside ICMSCons, and
    // only when that group is present.
    e.AdicionarFilho(GerarCIDE(comb.CIDE));
    e.AdicionarFilhos(GerarICMSComb(comb));
    return e;
}

// Writes the CIDE group. When none of its three values is positive, a default-constructed element
// is returned in place of the group.
TXmlElemento TNFeXmlWriter::GerarCIDE(const TCIDE& cide)
{
    // For example, qBCProd = 10 with vAliqProd and vCIDE both zero still writes the group, and all
    // three fields are required in it.
    if (!Positivo(cide.qBCProd) && !Positivo(cide.vAliqProd) && !Positivo(cide.vCIDE))
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("CIDE"));
    e.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("L106"), QStringLiteral("qBCProd"), 1, 16, 1,
                                   cide.qBCProd, QStringLiteral("BC da CIDE")));
    e.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("L107"), QStringLiteral("vAliqProd"), 1, 15, 1,
                                   cide.vAliqProd, QStringLiteral("Valor da alíquota (em reais)")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("L108"), QStringLiteral("vCIDE"), 1, 15, 1, cide.vCIDE,
                                   QStringLiteral("Valor da CIDE")));
    return e;
}

// Writes the meter readings. GerarComb calls it only when nBico is above 0.
TXmlElemento TNFeXmlWriter::GerarEncerrante(const Tencerrante& enc)
{
    TXmlElemento e = CriarGrupo(QStringLiteral("encerrante"));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("LA12"), QStringLiteral("nBico"), 1, 3, 1, enc.nBico,
                                 QStringLiteral("Número de identificação do bico")));
    // nBomba is optional; nBico, nTanque and both readings are required.
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("LA13"), QStringLiteral("nBomba"), 1, 3, 0, enc.nBomba,
                                 QStringLiteral("Número de identificação da bomba")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("LA14"), QStringLiteral("nTanque"), 1, 3, 1, enc.nTanque,
                                 QStringLiteral("Número de identificação do tanque")));
    e.AdicionarFilho(EmitirDecimal(tcDe3, QStringLiteral("LA15"), QStringLiteral("vEncIni"), 1, 15, 1,
                                   enc.vEncIni, QStringLiteral("Valor do Encerrante no início do abastecimento")));
    e.AdicionarFilho(EmitirDecimal(tcDe3, QStringLiteral("LA16"), QStringLiteral("vEncFin"), 1, 15, 1,
                                   enc.vEncFin, QStringLiteral("Valor do Encerrante no final do abastecimento")));
    return e;
}

// Builds one origComb group per fuel origin, using the EmitirCampo and EmitirDecimal overloads
// that take no description.
QList<TXmlElemento> TNFeXmlWriter::GerarOrigComb(const TComb& comb)
{
    QList<TXmlElemento> lista;
    for (int i = 0; i < comb.origComb.Count(); ++i) {
        const TorigCombCollectionItem& origem = comb.origComb[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("origComb"));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("LA19"), QStringLiteral("indImport"), 1, 1, 1,
                                     indImportToStr(origem.indImport)));
        e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("LA20"), QStringLiteral("cUFOrig"), 2, 2, 1, origem.cUFOrig));
        e.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("LA21"), QStringLiteral("pOrig"), 1, 7, 1,
                                       origem.pOrig));
        lista.append(e);
    }
    // More than 30 origins raises an alert, passing an empty value where the other generators pass
    // NumeroDoItem.
    if (comb.origComb.Count() > 30)
        RegistrarAlertaOcorrencias(QStringLiteral("LA18"), QStringLiteral("origComb"), 30, {});
    return lista;
}

// Builds the old-layout fuel ICMS groups. ICMSComb is always first; ICMSInter and ICMSCons follow
// only under the conditions below.
QList<TXmlElemento> TNFeXmlWriter::GerarICMSComb(const TComb& comb)
{
    QList<TXmlElemento> grupos;
    // Every value this lambda writes is a required tcDe2 field of up to 15 characters.
    const auto valor = [this](TXmlElemento& grupo, TTextoFixo id, TTextoFixo tag, Currency v,
                              TTextoFixo descricao) {
        grupo.AdicionarFilho(EmitirDecimal(tcDe2, Literal(id), Literal(tag), 1, 15, 1, v,
                                           Literal(descricao)));
    };
    // ICMSComb is written even when all four values are zero. GerarComb reaches this method only
    // when at least one old ICMS value passes Positivo.
    TXmlElemento icms = CriarGrupo(QStringLiteral("ICMSComb"));
    valor(icms, u"L110", u"vBCICMS", comb.ICMS.vBCICMS, u"BC do ICMS");
    valor(icms, u"L111", u"vICMS", comb.ICMS.vICMS, u"Valor do ICMS");
    valor(icms, u"L112", u"vBCICMSST", comb.ICMS.vBCICMSST, u"BC do ICMS ST retido");
    valor(icms, u"L113", u"vICMSST", comb.ICMS.vICMSST, u"Valor do ICMS Substituição Tributaria");
    grupos.append(icms);

    const TICMSInter& inter = comb.ICMSInter;
    // ICMSInter appears only when the destination base or value is positive.
    if (Positivo(inter.vBCICMSSTDest) || Positivo(inter.vICMSSTDest)) {
        TXmlElemento e = CriarGrupo(QStringLiteral("ICMSInter"));
        valor(e, u"L115", u"vBCICMSSTDest", inter.vBCICMSSTDest, u"BC do ICMS ST da UF de destino");
        valor(e, u"L116", u"vICMSSTDest", inter.vICMSSTDest,
              u"Valor do ICMS Substituição Tributaria da UF de Destino");
        grupos.append(e);
    }
    const TICMSCons& cons = comb.ICMSCons;
    // ICMSCons is also triggered by a non-blank UFcons alone. In that case both of its values are
    // written, even when they are zero.
    if (Positivo(cons.vBCICMSSTCons) || Positivo(cons.vICMSSTCons) || !cons.UFcons.trimmed().isEmpty()) {
        TXmlElemento e = CriarGrupo(QStringLiteral("ICMSCons"));
        valor(e, u"L118", u"vBCICMSSTCons", cons.vBCICMSSTCons, u"Valor do ICMS ST da UF de consumo");
        valor(e, u"L119", u"vICMSSTCons", cons.vICMSSTCons,
              u"Valor do ICMS Substituição Tributaria da UF de Consumo");
        // The UF is added last and is always validated through EmitirUFCons.
        e.AdicionarFilho(EmitirUFCons(cons.UFcons));
        grupos.append(e);
    }
    return grupos;
}

// Builds the imposto group. The document's purpose and the item's ISSQN data decide which tax
// groups are written; IBSCBS is always the last child.
TXmlElemento TNFeXmlWriter::GerarImposto(int i)
{
    const TDetCollectionItem& item = FNFe.Det[i];
    const TImposto& imposto = item.Imposto;
    const double versao = FNFe.infNFe.Versao;
    TXmlElemento e = CriarGrupo(QStringLiteral("imposto"));
    // vTotTrib is optional and is written first.
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("M02"), QStringLiteral("vTotTrib"), 1, 15, 0,
                                   imposto.vTotTrib, QStringLiteral("Valor Aproximado Total de Tributos")));

    // A credit or debit note other than a return carries no tax groups but IBS/CBS.
    const TnfFinalidadeNFe finalidade = FNFe.Ide.finNFe;
    // Only the credit and debit purposes count here; every other finNFe value writes the full set
    // of tax groups.
    const bool notaCreditoDebito =
        finalidade == TnfFinalidadeNFe::fnCredito || finalidade == TnfFinalidadeNFe::fnDebito;
    // A credit or debit note writes the full set only when tpNFCredito is tcRetorno.
    if (!notaCreditoDebito || FNFe.Ide.tpNFCredito == TtpNFCredito::tcRetorno) {
        // The item is treated as a service when cSitTrib is set. It is also a service when
        // cListServ is filled and the layout version is above 3; in that case an empty cSitTrib
        // still selects the service branch.
        const bool servico = imposto.ISSQN.cSitTrib != TnfISSQNcSitTrib::ISSQNcSitTribVazio
                             || (!imposto.ISSQN.cListServ.isEmpty() && versao > 3);
        if (servico) {
            // A service item gets IPI only from version 3 on, then ISSQN. It never gets ICMS or
            // II.
            if (versao >= 3)
                e.AdicionarFilho(GerarIPI(i));
            e.AdicionarFilho(GerarISSQN(i));
        } else {
            // A goods item writes ICMS, then IPI, then II. PIS, PISST, COFINS and COFINSST are
            // added for both kinds of item.
            e.AdicionarFilho(GerarICMS(i));
            e.AdicionarFilho(GerarIPI(i));
            e.AdicionarFilho(GerarII(i));
        }
        e.AdicionarFilho(GerarPIS(i));
        e.AdicionarFilho(GerarPISST(i));
        e.AdicionarFilho(GerarCOFINS(i));
        e.AdicionarFilho(GerarCOFINSST(i));
        // The interstate destination group is written only when pICMSInterPart passes Positivo.
        if (Positivo(imposto.ICMSUFDest.pICMSInterPart))
            e.AdicionarFilho(GerarICMSUFDest(i));
        e.AdicionarFilho(GerarIS(imposto.ISel));
    }
    // IBSCBS is outside the condition above, so credit and debit notes still carry it.
    e.AdicionarFilho(GerarIBSCBS(imposto.IBSCBS));
    return e;
}
