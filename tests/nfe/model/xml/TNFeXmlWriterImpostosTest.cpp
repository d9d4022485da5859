// IPI, import tax, PIS and COFINS with their substitution groups, ISSQN and the item's notes.

#include <functional>

#include <gtest/gtest.h>

#include "tests/nfe/model/xml/GruposTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

// Splits on spaces and skips empty parts, so an empty text gives the empty list that marks a group
// as absent.
QStringList Nomes(const char* texto)
{
    return QString::fromLatin1(texto).split(u' ', Qt::SkipEmptyParts);
}

// One group of an item: the model filled, the path of the group, its children and alerts.
struct TCasoGrupo
{
    // Also becomes the generated test name, so each must be unique and a valid gtest identifier.
    const char* nome;
    int modelo;
    double versao;
    // Fills the item and may also change the writer's options before generation.
    std::function<void(TNFeXmlWriter&, TDetCollectionItem&)> preencher;
    // Path of the checked group, passed as is to Tem and Filhos and used as the prefix for each
    // value path.
    const char* caminho;
    QStringList filhos; // empty: the group is not written
    // Compared with the complete alert list of the generation, so any extra alert fails the case.
    QStringList alertas;
    // Pairs of a child path relative to caminho and the text expected there.
    QList<std::pair<QString, QString>> valores;
};

class GrupoDoItem : public ::testing::TestWithParam<TCasoGrupo>
{
};

TEST_P(GrupoDoItem, FilhosValoresEAlertas)
{
    const TCasoGrupo& caso = GetParam();
    // Each case builds its own document with the case's model and layout version, adds one item
    // and lets preencher fill it.
    TDocumentoGrupos d(caso.modelo, caso.versao);
    TDetCollectionItem& item = d.NovoItem();
    caso.preencher(d.writer, item);
    d.Gerar();
    const QString caminho = QString::fromLatin1(caso.caminho);
    // Absence is asserted explicitly: an empty filhos list requires Tem to report no group at that
    // path, not just a group with no children.
    EXPECT_EQ(d.Tem(caminho), !caso.filhos.isEmpty());
    EXPECT_EQ(d.Filhos(caminho), caso.filhos);
    EXPECT_EQ(d.Alertas(), caso.alertas);
    // Each value is read at caminho plus the relative path, e.g. det/imposto/IPI joined with
    // IPINT/CST.
    for (const auto& [campo, valor] : caso.valores)
        EXPECT_EQ(d.Valor(caminho + u'/' + campo), valor) << campo.toStdString();
}

// cEnq 301 with CST 53 is the non-taxed setup shared by three cases. By default it writes IPI with
// an IPINT child.
void IPINaoTributado(TNFeXmlWriter&, TDetCollectionItem& i)
{
    i.Imposto.IPI.cEnq = QStringLiteral("301");
    i.Imposto.IPI.CST = TnfCstIpi::ipi53;
}

const QList<TCasoGrupo>& Casos()
{
    // Cases with an empty lambda check defaults. An untouched model 55 item writes no IPI and no
    // II, while CST 50 alone writes cEnq 999 and a zeroed IPITrib in the percentage form. With
    // CFOP 3102 the zeroed II group is written in full, vIOF as 0.00.
    static const QList<TCasoGrupo> casos = {
        // IPI
        {"ipi_nunca_na_nfce", 65, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             // IPI is given a CST and a value, yet model 65 writes no IPI group and raises no
             // alert.
             i.Imposto.IPI.CST = TnfCstIpi::ipi50;
             i.Imposto.IPI.vIPI = Currency(5);
         },
         "det/imposto/IPI", {}, {}, {}},
        {"ipi_nao_tributado", 55, 4.0, IPINaoTributado, "det/imposto/IPI", Nomes("cEnq IPINT"), {},
         {{"IPINT/CST", "53"}}},
        {"ipi_nao_tributado_sem_a_opcao", 55, 4.0,
         [](TNFeXmlWriter& w, TDetCollectionItem& i) {
             IPINaoTributado(w, i);
             // Turning off GerarTagIPIparaNaoTributado drops the whole IPI group for the non-taxed
             // setup.
             w.Opcoes().GerarTagIPIparaNaoTributado = false;
         },
         "det/imposto/IPI", {}, {}, {}},
        {"ipi_intocado", 55, 4.0, [](TNFeXmlWriter&, TDetCollectionItem&) {}, "det/imposto/IPI", {}, {}, {}},
        {"ipi50_zerado_ganha_enquadramento_999", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) { i.Imposto.IPI.CST = TnfCstIpi::ipi50; }, "det/imposto/IPI",
         Nomes("cEnq IPITrib"), {},
         {{"cEnq", "999"}, {"IPITrib/vBC", "0.00"}, {"IPITrib/pIPI", "0.0000"}, {"IPITrib/vIPI", "0.00"}}},
        {"ipi_as_duas_formas_vence_a_unidade", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             // Both forms are filled. The writer keeps the unit form (qUnid 2, vUnid 3), drops vBC
             // and pIPI and raises O07. vIPI is set to 6, which matches 2 × 3.
             TIPI& ipi = i.Imposto.IPI;
             ipi.cEnq = QStringLiteral("999");
             ipi.CST = TnfCstIpi::ipi99;
             ipi.vBC = Currency(100);
             ipi.pIPI = Currency(5);
             ipi.qUnid = Currency(2);
             ipi.vUnid = Currency(3);
             ipi.vIPI = Currency(6);
         },
         "det/imposto/IPI/IPITrib", Nomes("CST qUnid vUnid vIPI"),
         {Alerta("O07", "IPITrib",
                 "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>")},
         {{"qUnid", "2.0000"}}},
        {"ipi_classe_so_abaixo_de_400", 55, 3.1,
         [](TNFeXmlWriter& w, TDetCollectionItem& i) {
             IPINaoTributado(w, i);
             // clEnq is written before cEnq under layout 3.10.
             i.Imposto.IPI.clEnq = QStringLiteral("A1");
         },
         "det/imposto/IPI", Nomes("clEnq cEnq IPINT"), {}, {}},
        {"ipi_classe_ignorada_em_400", 55, 4.0,
         [](TNFeXmlWriter& w, TDetCollectionItem& i) {
             IPINaoTributado(w, i);
             // The same clEnq under 4.00 is dropped without an alert.
             i.Imposto.IPI.clEnq = QStringLiteral("A1");
         },
         "det/imposto/IPI", Nomes("cEnq IPINT"), {}, {}},
        // II
        {"ii_zerado_sem_importacao", 55, 4.0, [](TNFeXmlWriter&, TDetCollectionItem&) {}, "det/imposto/II", {}, {},
         {}},
        {"ii_zerado_em_cfop_de_importacao", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) { i.Prod.CFOP = QStringLiteral("3102"); }, "det/imposto/II",
         Nomes("vBC vDespAdu vII vIOF"), {}, {{"vIOF", "0.00"}}},
        // PIS and COFINS
        {"pis01_zerado_na_nfe", 55, 4.0, [](TNFeXmlWriter&, TDetCollectionItem&) {}, "det/imposto/PIS/PISAliq",
         Nomes("CST vBC pPIS vPIS"), {}, {{"CST", "01"}, {"vPIS", "0.00"}}},
        {"pis01_zerado_na_nfce", 65, 4.0, [](TNFeXmlWriter&, TDetCollectionItem&) {}, "det/imposto/PIS", {}, {}, {}},
        {"pis07_zerado_na_nfce", 65, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) { i.Imposto.PIS.CST = TCSTPis::pis07; },
         "det/imposto/PIS/PISNT", Nomes("CST"), {}, {{"CST", "07"}}},
        {"pis99_zerado_na_nfce", 65, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) { i.Imposto.PIS.CST = TCSTPis::pis99; },
         "det/imposto/PIS/PISOutr", Nomes("CST vBC pPIS vPIS"), {}, {}},
        {"pis03_quantidade", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) { i.Imposto.PIS.CST = TCSTPis::pis03; },
         "det/imposto/PIS/PISQtde", Nomes("CST qBCProd vAliqProd vPIS"), {}, {}},
        {"pis_outras_so_quantidade", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             // The empty-lambda cases before this one show several defaults. Model 55 writes a
             // zeroed PISAliq with CST 01, while model 65 drops it but keeps PISNT for CST 07 and
             // PISOutr for CST 99. CST 03 takes PISQtde. Here CST 49 with only quantity fields
             // writes PISOutr in the quantity form.
             i.Imposto.PIS.CST = TCSTPis::pis49;
             i.Imposto.PIS.qBCProd = Currency(2);
             i.Imposto.PIS.vAliqProd = Currency(1);
         },
         "det/imposto/PIS/PISOutr", Nomes("CST qBCProd vAliqProd vPIS"), {}, {}},
        {"cofins_outras_as_duas_formas", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             // vBC and qBCProd are both set. The quantity form wins, vAliqProd is written though
             // unset, S05 reports the conflict, and vCOFINS keeps its 1.00.
             TCOFINS& c = i.Imposto.COFINS;
             c.CST = TCSTCofins::cof98;
             c.vBC = Currency(10);
             c.qBCProd = Currency(2);
             c.vCOFINS = Currency(1);
         },
         "det/imposto/COFINS/COFINSOutr", Nomes("CST qBCProd vAliqProd vCOFINS"),
         {Alerta("S05", "COFINSOutr",
                 "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>")},
         {{"CST", "98"}, {"vCOFINS", "1.00"}}},
        {"cofins02_aliquota", 55, 3.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             i.Imposto.COFINS.CST = TCSTCofins::cof02;
             // Under layout 3.00 the rate 7.6 is written with two decimals, 7.60.
             i.Imposto.COFINS.pCOFINS = *Currency::fromXml(u"7.6");
         },
         "det/imposto/COFINS/COFINSAliq", Nomes("CST vBC pCOFINS vCOFINS"), {}, {{"pCOFINS", "7.60"}}},
        // PIS-ST and COFINS-ST
        {"pisst_so_com_valor_nao_e_escrito", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) { i.Imposto.PISST.vPIS = Currency(1); }, "det/imposto/PISST",
         {}, {}, {}},
        {"pisst_percentual_com_indicador", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             // A PISST holding only vPIS, as in the case before, is not written, while a base
             // value makes the group appear. Under 4.00 ispPISSTCompoe is written as indSomaPISST
             // 1.
             i.Imposto.PISST.vBc = Currency(100);
             i.Imposto.PISST.pPis = *Currency::fromXml(u"1.65");
             i.Imposto.PISST.indSomaPISST = TIndSomaPISST::ispPISSTCompoe;
         },
         "det/imposto/PISST", Nomes("vBC pPIS vPIS indSomaPISST"), {}, {{"indSomaPISST", "1"}}},
        {"pisst_sem_indicador_em_310", 55, 3.1,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             i.Imposto.PISST.vBc = Currency(100);
             // Under 3.10 indSomaPISST is dropped even though it is set.
             i.Imposto.PISST.indSomaPISST = TIndSomaPISST::ispPISSTCompoe;
         },
         "det/imposto/PISST", Nomes("vBC pPIS vPIS"), {}, {}},
        {"cofinsst_as_duas_formas", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             TCOFINSST& c = i.Imposto.COFINSST;
             // A percentage and a unit value together: the quantity form wins with a T01 alert,
             // and iscCOFINSSTNaoCompoe is written as 0.
             c.pCOFINS = Currency(3);
             c.vAliqProd = Currency(1);
             c.indSomaCOFINSST = TIndSomaCOFINSST::iscCOFINSSTNaoCompoe;
         },
         "det/imposto/COFINSST", Nomes("qBCProd vAliqProd vCOFINS indSomaCOFINSST"),
         {Alerta("T01", "COFINSST",
                 "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>")},
         {{"indSomaCOFINSST", "0"}}},
        // ISSQN
        {"issqn_em_400", 55, 4.0,
         [](TNFeXmlWriter& w, TDetCollectionItem& i) {
             // With ValidarListaServicos on, 14.01 passes. iiIsencao is written as indISS 3, cPais
             // appears because it is set, and indIncentivo is written as 1 though never set.
             w.Opcoes().ValidarListaServicos = true;
             TISSQN& s = i.Imposto.ISSQN;
             s.cListServ = QStringLiteral("14.01");
             s.cMunFG = 3550308;
             s.cPais = 1058;
             s.indISS = TnfindISS::iiIsencao;
         },
         "det/imposto/ISSQN",
         Nomes("vBC vAliq vISSQN cMunFG cListServ indISS cPais indIncentivo"), {},
         {{"cListServ", "14.01"}, {"indISS", "3"}, {"indIncentivo", "1"}}},
        {"issqn_lista_invalida", 55, 4.0,
         [](TNFeXmlWriter& w, TDetCollectionItem& i) {
             w.Opcoes().ValidarListaServicos = true;
             // 99.99 and the code 1234567 are both written, but each draws its own alert. The
             // unset cPais is left out, while indISS and indIncentivo are still written.
             i.Imposto.ISSQN.cListServ = QStringLiteral("99.99");
             i.Imposto.ISSQN.cMunFG = 1234567;
         },
         "det/imposto/ISSQN", Nomes("vBC vAliq vISSQN cMunFG cListServ indISS indIncentivo"),
         {Alerta("U05", "cMunFG", "Conteúdo inválido"), Alerta("U06", "cListServ", "Conteúdo inválido")}, {}},
        {"issqn_em_200_termina_na_situacao", 55, 2.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             // Layout 2.00 ends ISSQN at cSitTrib with no indISS, takes the list item without a
             // dot, and writes the unset vAliq as 0.00.
             i.Imposto.ISSQN.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribISENTA;
             i.Imposto.ISSQN.cListServ = QStringLiteral("1401");
             i.Imposto.ISSQN.cMunFG = 3550308;
         },
         "det/imposto/ISSQN", Nomes("vBC vAliq vISSQN cMunFG cListServ cSitTrib"), {}, {{"vAliq", "0.00"}}},
        {"issqn_em_300_termina_na_lista", 55, 3.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             // Layout 3.00 ends at cListServ and leaves cSitTrib out even though it is set.
             i.Imposto.ISSQN.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribNORMAL;
             i.Imposto.ISSQN.cListServ = QStringLiteral("1401");
             i.Imposto.ISSQN.cMunFG = 3550308;
         },
         "det/imposto/ISSQN", Nomes("vBC vAliq vISSQN cMunFG cListServ"), {}, {}},
        // obsItem
        {"obsitem_so_do_fisco_com_campo_longo", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) {
             // obsCont with only xCampo is dropped, while obsFisco is written despite its
             // 21-character xCampo, which draws VA06. The next case writes obsCont with xTexto
             // only and an empty xCampo, drawing VA03.
             i.obsCont.xCampo = QStringLiteral("Ignorado");
             i.obsFisco.xCampo = QStringLiteral("123456789012345678901");
             i.obsFisco.xTexto = QStringLiteral("Texto");
         },
         "det/obsItem", Nomes("obsFisco"), {Alerta("VA06", "xCampo", "Tamanho maior que o máximo permitido")}, {}},
        {"obsitem_campo_vazio", 55, 4.0,
         [](TNFeXmlWriter&, TDetCollectionItem& i) { i.obsCont.xTexto = QStringLiteral("Texto"); }, "det/obsItem",
         Nomes("obsCont"), {Alerta("VA03", "xCampo", "Nenhum valor informado")}, {{"obsCont/xTexto", "Texto"}}},
    };
    return casos;
}

// The fourth argument names each instance after nome.
INSTANTIATE_TEST_SUITE_P(Impostos, GrupoDoItem, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<TCasoGrupo>& p) { return std::string(p.param.nome); });

TEST(GrupoIPI, EnquadramentoPadraoFicaNoModelo)
{
    TDocumentoGrupos d;
    TDetCollectionItem& item = d.NovoItem();
    // The first Gerar stores the default cEnq 999 back into the model. The second Gerar then
    // writes 999 from the now-filled field.
    item.Imposto.IPI.CST = TnfCstIpi::ipi50;
    d.Gerar();
    EXPECT_EQ(item.Imposto.IPI.cEnq, QStringLiteral("999"));
    d.Gerar();
    EXPECT_EQ(d.Valor(QStringLiteral("det/imposto/IPI/cEnq")), QStringLiteral("999"));
}

TEST(GrupoObsItem, AtributoComoEstaNoModelo)
{
    TDocumentoGrupos d;
    TDetCollectionItem& item = d.NovoItem();
    // The xCampo attribute keeps its surrounding spaces exactly as stored in the model.
    item.obsCont.xCampo = QStringLiteral(" Campo ");
    item.obsCont.xTexto = QStringLiteral("Texto");
    d.Gerar();
    EXPECT_EQ(d.Elemento(QStringLiteral("det/obsItem/obsCont")).Atributo(QStringLiteral("xCampo")),
              QStringLiteral(" Campo "));
}

} // namespace
