/*
 * Checks how the writer emits each party of an NF-e: the emitter, the recipient, the pick-up and
 * delivery places, the authorised parties, the farming group and the tax office block. Each case
 * fills an NFeGerada model, runs Gerar and then checks substrings of the XML, the order of child
 * elements from FilhosDe and the alert list. Loops build a fresh NFeGerada per case, so options
 * and model edits never carry over between cases. The closing steps of a test reuse one object on
 * purpose, to see how a second Gerar reacts to changed fields. Alerts are compared as exact
 * strings, so tag IDs, wording and the final period all matter.
 */
#include <gtest/gtest.h>

#include "nfe/model/util/ValidacaoCampos.h"
#include "tests/nfe/model/xml/NFeExemplo.h"
#include "tests/support/TempDataRoot.h"

using namespace NFeExemplo;

namespace {

// Builds the exact alert text the writer is expected to produce, keeping the %TAGNIVEL%
// placeholder as literal text; e.g. Alerta(u"C17", u"IE", u"Inscrição Estadual", Invalido) gives
// "TAG:%TAGNIVEL% ID:C17/IE(Inscrição Estadual) - Conteúdo inválido.".
QString Alerta(const char16_t* id, const char16_t* tag, const char16_t* descricao, const QString& mensagem)
{
    return QStringLiteral("TAG:%TAGNIVEL% ID:") + QString::fromUtf16(id) + u'/' + QString::fromUtf16(tag) + u'('
           + QString::fromUtf16(descricao) + QStringLiteral(") - ") + mensagem + u'.';
}

// Message part shared by every invalid-content alert the tests expect.
const QString Invalido = QStringLiteral("Conteúdo inválido");

// A country code that is not listed but whose fourth digit is the right check digit.
int PaisNaoListadoComDigitoCerto()
{
    // Scans upward from 1000, so the lowest four-digit code for which ValidarCodigoPais returns 0
    // is the one used.
    for (int codigo = 1000; codigo <= 9999; ++codigo) {
        if (ValidarCodigoPais(codigo) == 0)
            return codigo;
    }
    // 0 means no code qualified; the caller asserts against it, because a cPais of 0 has its own
    // meaning in the recipient cases.
    return 0;
}

// Takes the place by auto so the same filler serves Retirada and Entrega; it sets only the street,
// number, district, municipality and state, leaving the document, country and contact fields as
// they were.
void PreencherLocal(auto& local)
{
    local.xLgr = QStringLiteral("RUA DO PORTO");
    local.nro = QStringLiteral("7");
    local.xBairro = QStringLiteral("CENTRO");
    local.cMun = 3550308;
    local.xMun = QStringLiteral("SAO PAULO");
    local.UF = QStringLiteral("SP");
}

} // namespace

// Emitter documents are zero-filled: the 12-digit "222333000181" is written as a 14-digit CNPJ and
// "1234567" as an 11-digit CPF, each with one C02 alert. An empty document becomes an all-zero
// CNPJ, also with one alert. Punctuated, valid documents lose their punctuation and raise none.
TEST(TNFeXmlWriterPartes, DocumentsOfTheParties)
{
    const struct {
        const char16_t* documento;
        const char16_t* elemento;
        int alertas;
    } emitentes[] = {
        {u"111.444.777-35", u"<CPF>11144477735</CPF>", 0},
        {u"11.222.333/0001-81", u"<CNPJ>11222333000181</CNPJ>", 0},
        {u"222333000181", u"<CNPJ>00222333000181</CNPJ>", 1},
        {u"1234567", u"<CPF>00001234567</CPF>", 1},
        {u"", u"<CNPJ>00000000000000</CNPJ>", 1},
    };
    for (const auto& caso : emitentes) {
        NFeGerada g;
        g.nfe.Emit.CNPJCPF = QString::fromUtf16(caso.documento);
        const QString xml = g.Gerar();
        EXPECT_TRUE(xml.contains(QStringLiteral("<emit>") + QString::fromUtf16(caso.elemento))) << xml.toStdString();
        // Only the number of alerts matched by "ID:C02" is checked here, not their wording.
        EXPECT_EQ(g.Alertas(QStringLiteral("ID:C02")).size(), caso.alertas) << QString::fromUtf16(caso.documento).toStdString();
    }

    // Pick-up and delivery places are not zero-filled.
    NFeGerada g;
    // The same 12 digits on the pick-up place stay unpadded and give two F02 alerts: one for the
    // CNPJ element and one for the CNPJ/CPF choice.
    PreencherLocal(g.nfe.Retirada);
    g.nfe.Retirada.CNPJCPF = QStringLiteral("222333000181");
    const QString xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral("<retirada><CNPJ>222333000181</CNPJ><xLgr>")));
    EXPECT_EQ(g.Alertas(QStringLiteral("ID:F02")),
              (QStringList{Alerta(u"F02", u"CNPJ", u"CNPJ", Invalido), Alerta(u"F02-F02a", u"CNPJ-CPF", u"CNPJ/CPF", Invalido)}));
}

// Shows when the emitter IE is written and when it raises a C17 alert. "ISENTO" passes as written,
// while lower-case "isento" with validation off is written empty. A punctuated valid number is
// reduced to digits. The invalid "110042490115" is flagged only when ValidarInscricoes is on and
// procEmi is peAplicativoContribuinte. An empty IE yields "Nenhum valor informado".
TEST(TNFeXmlWriterPartes, EmitterRegistrationAndAddress)
{
    const struct {
        const char16_t* ie;
        bool validar;
        TFisProcessoEmissao procEmi;
        const char16_t* escrita;
        const char16_t* alerta;
    } casos[] = {
        {u"ISENTO", true, TFisProcessoEmissao::peAplicativoContribuinte, u"ISENTO", nullptr},
        {u"isento", false, TFisProcessoEmissao::peAplicativoContribuinte, u"", nullptr},
        {u"110.042.490.114", true, TFisProcessoEmissao::peAplicativoContribuinte, u"110042490114", nullptr},
        {u"110042490115", true, TFisProcessoEmissao::peAplicativoContribuinte, u"110042490115", u"Conteúdo inválido"},
        {u"110042490115", false, TFisProcessoEmissao::peAplicativoContribuinte, u"110042490115", nullptr},
        {u"110042490115", true, TFisProcessoEmissao::peAvulsaFisco, u"110042490115", nullptr},
        {u"", true, TFisProcessoEmissao::peAplicativoContribuinte, u"", u"Nenhum valor informado"},
    };
    for (const auto& caso : casos) {
        NFeGerada g;
        // The option has to be set before Gerar, because the alerts are produced while the XML is
        // written.
        g.writer.Opcoes().ValidarInscricoes = caso.validar;
        g.nfe.Emit.IE = QString::fromUtf16(caso.ie);
        g.nfe.Ide.procEmi = caso.procEmi;
        const QString xml = g.Gerar();
        // Anchoring on "</enderEmit>" also proves that IE comes straight after the address.
        EXPECT_TRUE(xml.contains(QStringLiteral("</enderEmit><IE>") + QString::fromUtf16(caso.escrita) + QStringLiteral("</IE>")))
            << xml.toStdString();
        // A null alerta in the table means no C17 alert is allowed at all.
        const QStringList esperados = caso.alerta ? QStringList{Alerta(u"C17", u"IE", u"Inscrição Estadual",
                                                                       QString::fromUtf16(caso.alerta))}
                                                  : QStringList{};
        EXPECT_EQ(g.Alertas(QStringLiteral("ID:C17")), esperados) << QString::fromUtf16(caso.ie).toStdString();
    }

    // In version 1.1 the emitter still gets IM and CNAE after IE. The address writes cPais as 1058
    // even though the model holds 0, and xPais is left out once it is cleared.
    NFeGerada g;
    g.nfe.Emit.IM = QStringLiteral("12345");
    g.nfe.Emit.CNAE = QStringLiteral("4711302");
    g.nfe.Emit.EnderEmit.cPais = 0;
    g.nfe.Emit.EnderEmit.xPais.clear();
    g.nfe.infNFe.Versao = 1.1;
    const QString xml = g.Gerar();
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("emit")),
              QString(u"CNPJ xNome xFant enderEmit IE IM CNAE"_qs).split(u' '));
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("enderEmit")),
              QString(u"xLgr nro xBairro cMun xMun UF CEP cPais fone"_qs).split(u' '));
    EXPECT_TRUE(xml.contains(QStringLiteral("<cPais>1058</cPais>")));
}

// AjustarTagNro left-pads numeric street numbers to three digits after trimming: " 7 " becomes
// "007" and "123" stays as it is. "S/N" is left alone, and with the option off "5" is kept as
// given.
TEST(TNFeXmlWriterPartes, StreetNumbers)
{
    const struct {
        const char16_t* nro;
        bool ajustar;
        const char16_t* escrito;
    } casos[] = {
        {u"5", true, u"005"}, {u"12", true, u"012"}, {u"123", true, u"123"},
        {u"S/N", true, u"S/N"}, {u" 7 ", true, u"007"}, {u"5", false, u"5"},
    };
    for (const auto& caso : casos) {
        NFeGerada g;
        g.writer.Opcoes().AjustarTagNro = caso.ajustar;
        g.nfe.Emit.EnderEmit.nro = QString::fromUtf16(caso.nro);
        g.nfe.Dest.EnderDest.nro = QString::fromUtf16(caso.nro);
        // The delivery place is filled so that it is written, which gives the third <nro> that the
        // count of 3 expects.
        PreencherLocal(g.nfe.Entrega);
        g.nfe.Entrega.nro = QString::fromUtf16(caso.nro);
        const QString xml = g.Gerar();
        // The same value in emitter, recipient and delivery place must be adjusted identically in
        // all three.
        EXPECT_EQ(xml.count(QStringLiteral("<nro>") + QString::fromUtf16(caso.escrito) + QStringLiteral("</nro>")), 3)
            << QString::fromUtf16(caso.nro).toStdString();
    }
}

// Shows how cPais and idEstrangeiro shape the recipient. A cPais of 1058 or 0 is domestic, so the
// CPF is written. For 2496 the empty foreign id is written, and the municipality becomes
// 9999999/EXTERIOR/EX while CEP and cPais are kept. A foreign id replaces the CPF in version 4 but
// not in 2.00. Codes that fail ValidarCodigoPais are still treated as abroad, with one E14 alert.
TEST(TNFeXmlWriterPartes, RecipientIdentificationAndAddress)
{
    const int naoListado = PaisNaoListadoComDigitoCerto();
    // ASSERT stops the test if no code qualifies, since the table would otherwise hold 0, which
    // the "country never set" case already covers.
    ASSERT_NE(naoListado, 0);
    const struct {
        const char* nome;
        double versao;
        int cPais;
        const char16_t* estrangeiro;
        const char16_t* inicio;
        const char16_t* municipio;
        bool alertaPais;
    } casos[] = {
        {"Brazil", 4, 1058, u"", u"<dest><CPF>11144477735</CPF>", u"<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>", false},
        {"country never set", 4, 0, u"", u"<dest><CPF>11144477735</CPF>", u"<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>", false},
        {"abroad", 4, 2496, u"", u"<dest><idEstrangeiro></idEstrangeiro>",
         u"<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF><CEP>01310100</CEP><cPais>2496</cPais>", false},
        {"foreign id", 4, 1058, u"P123", u"<dest><idEstrangeiro>P123</idEstrangeiro>", u"<UF>SP</UF>", false},
        {"foreign id in 2.00", 2, 1058, u"P123", u"<dest><CPF>11144477735</CPF>", u"<UF>SP</UF>", false},
        {"not listed, right digit", 4, naoListado, u"", u"<dest><idEstrangeiro>", u"<UF>EX</UF>", true},
        {"wrong check digit", 4, 1059, u"", u"<dest><idEstrangeiro>", u"<UF>EX</UF>", true},
    };
    for (const auto& caso : casos) {
        NFeGerada g;
        g.nfe.infNFe.Versao = caso.versao;
        g.nfe.Dest.EnderDest.cPais = caso.cPais;
        g.nfe.Dest.idEstrangeiro = QString::fromUtf16(caso.estrangeiro);
        const QString xml = g.Gerar();
        EXPECT_TRUE(xml.contains(QString::fromUtf16(caso.inicio))) << caso.nome << xml.toStdString();
        // Only the text after "<enderDest>" is searched, because the emitter address carries the
        // same municipality and would match otherwise.
        EXPECT_TRUE(xml.section(QStringLiteral("<enderDest>"), 1).contains(QString::fromUtf16(caso.municipio)))
            << caso.nome << xml.toStdString();
        const QStringList esperados =
            caso.alertaPais ? QStringList{Alerta(u"E14", u"cPais", u"Código do País", Invalido)} : QStringList{};
        // All alerts matched by "ID:E" are compared, so any extra recipient alert fails the case.
        EXPECT_EQ(g.Alertas(QStringLiteral("ID:E")), esperados) << caso.nome;
    }
}

// In homologation the recipient name is replaced in the XML and also written back into
// g.nfe.Dest.xNome, for model 55 and 65.
TEST(TNFeXmlWriterPartes, RecipientNameRegistrationsAndModel)
{
    // Homologation: the name is replaced in the model too, for both models.
    for (const int modelo : {55, 65}) {
        NFeGerada g;
        g.nfe.Ide.modelo = modelo;
        g.nfe.Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
        const QString xml = g.Gerar();
        const QString nome = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
        EXPECT_TRUE(xml.contains(QStringLiteral("<xNome>") + nome + QStringLiteral("</xNome>"))) << modelo;
        EXPECT_EQ(g.nfe.Dest.xNome, nome);
    }

    // How indIEDest, the IE text, the version and the model decide the recipient IE. An exempt
    // recipient has its IE dropped, and a taxpayer IE is reduced to digits. From 3.00 an empty IE
    // is left out. Below 3.00 an empty IE is written and indIEDest is not. A blank IE is written
    // empty for model 55 and left out for model 65.
    const struct {
        const char* nome;
        int modelo;
        double versao;
        TindIEDest indicador;
        const char16_t* ie;
        const char16_t* depoisDoEndereco;
    } casos[] = {
        {"exempt gets no IE", 55, 4, TindIEDest::inIsento, u"110042490114", u"<indIEDest>2</indIEDest><email>"},
        {"taxpayer digits", 55, 4, TindIEDest::inContribuinte, u"110.042.490.114",
         u"<indIEDest>1</indIEDest><IE>110042490114</IE><email>"},
        {"ISENTO kept", 55, 4, TindIEDest::inNaoContribuinte, u"ISENTO", u"<indIEDest>9</indIEDest><IE>ISENTO</IE><email>"},
        {"empty IE left out from 3.00", 55, 4, TindIEDest::inNaoContribuinte, u"", u"<indIEDest>9</indIEDest><email>"},
        {"empty IE written below 3.00", 55, 2, TindIEDest::inIsento, u"", u"<IE></IE><email>"},
        {"blank IE of an NF-e", 55, 4, TindIEDest::inContribuinte, u"  ", u"<indIEDest>1</indIEDest><IE></IE><email>"},
        {"blank IE of an NFC-e", 65, 4, TindIEDest::inContribuinte, u"  ", u"<indIEDest>1</indIEDest><email>"},
    };
    for (const auto& caso : casos) {
        NFeGerada g;
        g.nfe.Ide.modelo = caso.modelo;
        g.nfe.infNFe.Versao = caso.versao;
        g.nfe.Dest.indIEDest = caso.indicador;
        g.nfe.Dest.IE = QString::fromUtf16(caso.ie);
        const QString xml = g.Gerar();
        EXPECT_TRUE(xml.contains(QStringLiteral("</enderDest>") + QString::fromUtf16(caso.depoisDoEndereco)))
            << caso.nome << " " << xml.toStdString();
        // Below 3.10 the writer sets indIEDest in the model back to inContribuinte, whatever the
        // case asked for.
        if (caso.versao < 3.1) {
            EXPECT_EQ(g.nfe.Dest.indIEDest, TindIEDest::inContribuinte) << caso.nome;
        }
    }

    // With validation on, the invalid IE and ISUF give E17 then E18 in that order, while IM is
    // written without being checked.
    NFeGerada g;
    g.writer.Opcoes().ValidarInscricoes = true;
    g.nfe.Dest.indIEDest = TindIEDest::inContribuinte;
    g.nfe.Dest.IE = QStringLiteral("110042490115");
    g.nfe.Dest.ISUF = QStringLiteral("123456780");
    g.nfe.Dest.IM = QStringLiteral("999");
    QString xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral("<IE>110042490115</IE><ISUF>123456780</ISUF><IM>999</IM><email>")));
    EXPECT_EQ(g.Alertas(QStringLiteral("ID:E1")),
              (QStringList{Alerta(u"E17", u"IE", u"Inscrição Estadual", Invalido),
                           Alerta(u"E18", u"ISUF", u"Inscrição na SUFRAMA", Invalido)}));
    // Reusing g with a valid IE and no ISUF leaves no E1 alerts, so alerts from the previous Gerar
    // do not remain.
    g.nfe.Dest.IE = QStringLiteral("110042490114");
    g.nfe.Dest.ISUF.clear();
    g.Gerar();
    EXPECT_TRUE(g.Alertas(QStringLiteral("ID:E1")).isEmpty());

    // An NFC-e recipient without a street has no address; an NF-e recipient always has one.
    NFeGerada nfce;
    // An NFC-e recipient with only a CPF gets just CPF and indIEDest: no name and no address.
    PreencherNFCe(nfce.nfe);
    nfce.nfe.Dest.CNPJCPF = CPFDestinatario;
    xml = nfce.Gerar();
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("dest")), QString(u"CPF indIEDest"_qs).split(u' '));
    NFeGerada vazio;
    // An empty TDest on an NF-e still produces an all-zero CNPJ, an empty xNome and an address of
    // six empty elements.
    vazio.nfe.Dest = TDest();
    xml = vazio.Gerar();
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("enderDest")), QString(u"xLgr nro xBairro cMun xMun UF"_qs).split(u' '));
    EXPECT_TRUE(xml.contains(QStringLiteral("<dest><CNPJ>00000000000000</CNPJ><xNome></xNome><enderDest><xLgr></xLgr>")));
}

// Pick-up place values are normalised on output: the accent is stripped from the name, the phone
// is reduced to digits and the IE to digits. The place ends with fone, email and IE, and with
// cPais 0 no country is written. The foreign delivery place gets the EXTERIOR municipality values,
// cPais and xPais, and no alerts.
TEST(TNFeXmlWriterPartes, PickUpAndDeliveryPlaces)
{
    NFeGerada g;
    PreencherLocal(g.nfe.Retirada);
    g.nfe.Retirada.CNPJCPF = CPFDestinatario;
    g.nfe.Retirada.xNome = QStringLiteral("DEPÓSITO");
    g.nfe.Retirada.fone = QStringLiteral("(11) 98888-7777");
    g.nfe.Retirada.IE = QStringLiteral("110.042.490.114");
    g.nfe.Retirada.Email = QStringLiteral("deposito@example.com");
    // A foreign delivery place: the written values are checked, not the model's empty ones.
    g.nfe.Entrega.xLgr = QStringLiteral("5TH AVENUE");
    g.nfe.Entrega.nro = QStringLiteral("1");
    g.nfe.Entrega.xBairro = QStringLiteral("MANHATTAN");
    g.nfe.Entrega.cPais = 2496;
    g.nfe.Entrega.xPais = QStringLiteral("ESTADOS UNIDOS");
    g.nfe.Retirada.cPais = 0;
    const QString xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<retirada><CPF>11144477735</CPF><xNome>DEPOSITO</xNome><xLgr>RUA DO PORTO</xLgr><nro>7</nro>"
        "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><fone>11988887777</fone>"
        "<email>deposito@example.com</email><IE>110042490114</IE></retirada>"
        "<entrega><xLgr>5TH AVENUE</xLgr><nro>1</nro><xBairro>MANHATTAN</xBairro><cMun>9999999</cMun>"
        "<xMun>EXTERIOR</xMun><UF>EX</UF><cPais>2496</cPais><xPais>ESTADOS UNIDOS</xPais></entrega>")))
        << xml.toStdString();
    EXPECT_TRUE(g.writer.ListaDeAlertas.isEmpty()) << g.writer.ListaDeAlertas.join(u'\n').toStdString();

    // Country 1059, state "XX" and municipality 3550309 give exactly three alerts, the pick-up
    // ones (F07, F09) before the delivery one (G11).
    g.nfe.Entrega.cPais = 1059;
    g.nfe.Retirada.UF = QStringLiteral("XX");
    g.nfe.Retirada.cMun = 3550309;
    g.Gerar();
    EXPECT_EQ(g.writer.ListaDeAlertas,
              (QStringList{Alerta(u"F07", u"cMun", u"Código IBGE do município", Invalido),
                           Alerta(u"F09", u"UF", u"Sigla da UF", Invalido),
                           Alerta(u"G11", u"cPais", u"Código do País", Invalido)}));

    // A blank street drops the whole <entrega> group.
    g.nfe.Entrega.xLgr = QStringLiteral("   ");
    EXPECT_FALSE(g.Gerar().contains(QStringLiteral("<entrega>")));
}

// Counts over the maximum are still written in full but alerted: 11 autXML against a limit of 10
// and 21 defensivo against 20. i % 2 makes the first autXML a CPF, which the check after </dest>
// relies on. A guiaTransito holding only tpGuia is not written, and agropecuario is the last child
// of infNFe.
TEST(TNFeXmlWriterPartes, AuthorisedPartiesFarmingAndTaxOffice)
{
    NFeGerada g;
    for (int i = 0; i < 11; ++i)
        g.nfe.autXML.New().CNPJCPF = i % 2 ? CNPJEmitente : CPFDestinatario;
    for (int i = 0; i < 21; ++i) {
        TdefensivoCollectionItem& item = g.nfe.agropecuario.defensivo.New();
        item.nReceituario = QStringLiteral("R%1").arg(i);
        item.CPFRespTec = CPFDestinatario;
    }
    g.nfe.agropecuario.guiaTransito.tpGuia = TtpGuia::tpgGTA;
    QString xml = g.Gerar();
    EXPECT_EQ(xml.count(QStringLiteral("<autXML>")), 11);
    EXPECT_TRUE(xml.contains(QStringLiteral("</dest><autXML><CPF>11144477735</CPF></autXML><autXML><CNPJ>")));
    EXPECT_EQ(xml.count(QStringLiteral("<defensivo>")), 21);
    EXPECT_FALSE(xml.contains(QStringLiteral("guiaTransito")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<agropecuario><defensivo><nReceituario>R0</nReceituario>"
                                            "<CPFRespTec>11144477735</CPFRespTec></defensivo>")));
    EXPECT_EQ(g.writer.ListaDeAlertas,
              (QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:G50/autXML() - Número de ocorrências maior que o máximo "
                                          "permitido - Máximo 10."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:ZF02/defensivo() - Número de ocorrências maior que o "
                                          "máximo permitido - Máximo 20.")}));
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("infNFe")).last(), QStringLiteral("agropecuario"));

    // With the lists cleared, state and number make the transit guide appear with tpGuia 1.
    // tpgNenhum then removes the whole agropecuario group.
    g.nfe.autXML.Clear();
    g.nfe.agropecuario.defensivo.Clear();
    g.nfe.agropecuario.guiaTransito.UFGuia = QStringLiteral("MT");
    g.nfe.agropecuario.guiaTransito.nGuia = QStringLiteral("123");
    xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral("<agropecuario><guiaTransito><tpGuia>1</tpGuia><UFGuia>MT</UFGuia>"
                                            "<nGuia>123</nGuia></guiaTransito></agropecuario></infNFe>")))
        << xml.toStdString();
    g.nfe.agropecuario.guiaTransito.tpGuia = TtpGuia::tpgNenhum;
    EXPECT_FALSE(g.Gerar().contains(QStringLiteral("agropecuario")));

    // The tax office block is written between emit and dest with its CNPJ kept as typed, which
    // raises one D02 length alert. dEmi is written as year-month-day. vDAR from raw 1234500 is
    // written as 123.45, i.e. raw / 10000.
    TAvulsa& avulsa = g.nfe.Avulsa;
    avulsa.CNPJ = QStringLiteral("00.394.460/0058-87");
    avulsa.xOrgao = QStringLiteral("SECRETARIA DA FAZENDA");
    avulsa.matr = QStringLiteral("12345");
    avulsa.xAgente = QStringLiteral("AGENTE FISCAL");
    avulsa.UF = QStringLiteral("SP");
    avulsa.dEmi = Quando(2024, 3, 14);
    avulsa.vDAR = Currency::fromRaw(1234500);
    avulsa.repEmi = QStringLiteral("DRT-1");
    xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "</emit><avulsa><CNPJ>00.394.460/0058-87</CNPJ><xOrgao>SECRETARIA DA FAZENDA</xOrgao><matr>12345</matr>"
        "<xAgente>AGENTE FISCAL</xAgente><UF>SP</UF><dEmi>2024-03-14</dEmi><vDAR>123.45</vDAR><repEmi>DRT-1</repEmi>"
        "</avulsa><dest>")))
        << xml.toStdString();
    EXPECT_EQ(g.writer.ListaDeAlertas,
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:D02/CNPJ(CNPJ(MF)) - Tamanho maior que o máximo permitido "
                                         "[00.394.460/0058-87].")});
}

// With NormatizarMunicipios on, the municipality table fills the gaps. The emitter's cleared name
// and state come from cMun, giving "Sao Paulo"/SP, and the recipient's cMun 0 is found from "Rio
// de Janeiro"/RJ. A foreign delivery place still gets the EXTERIOR values. None of this raises an
// alert.
TEST(TNFeXmlWriterPartes, MunicipalitiesFromTheTable)
{
    // raiz stays in scope for the whole test, so whatever data it sets up is there while Gerar
    // runs.
    TempDataRoot raiz;
    NFeGerada g;
    g.writer.Opcoes().NormatizarMunicipios = true;
    g.nfe.Emit.EnderEmit.xMun.clear();
    g.nfe.Emit.EnderEmit.UF.clear();
    g.nfe.Dest.EnderDest.cMun = 0;
    g.nfe.Dest.EnderDest.xMun = QStringLiteral("Rio de Janeiro");
    g.nfe.Dest.EnderDest.UF = QStringLiteral("RJ");
    PreencherLocal(g.nfe.Entrega);
    g.nfe.Entrega.cPais = 2496;
    const QString xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral("<cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF><CEP>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<cMun>3304557</cMun><xMun>Rio de Janeiro</xMun><UF>RJ</UF>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>")));
    EXPECT_TRUE(g.writer.ListaDeAlertas.isEmpty()) << g.writer.ListaDeAlertas.join(u'\n').toStdString();
}
