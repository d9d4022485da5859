// The register query's and the CSC administration's messages: the request in the layout's order
// (the register's valid against its official schema), the register answer with its documents
// filled back to their lengths, and the CSC answer with its codes.

#include <gtest/gtest.h>

#include "nfe/transmission/servicos/cadastro/TConsCad.h"
#include "nfe/transmission/servicos/cadastro/TRetConsCad.h"
#include "nfe/transmission/servicos/csc/TAdmCSCNFCe.h"
#include "nfe/transmission/servicos/csc/TRetAdmCSCNFCe.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RespostasDoPedidoTeste.h"

using RespostasDoPedidoTeste::TCadastroResposta;

// Each case leaves a different mix of identifiers set, and the expected XML carries exactly one of
// them, chosen IE first, then CNPJ, then CPF. The first case sets IE and CNPJ, and only <IE> goes.
// The second sets CNPJ and CPF, and only <CNPJ> goes.
TEST(TConsCad, OneIdentifierInLayoutOrderAndValid)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const struct
    {
        QString IE, CNPJ, CPF, identificador;
    } casos[] = {
        {u"110042490114"_qs, u"11222333000181"_qs, QString(), u"<IE>110042490114</IE>"_qs},
        {QString(), u"11222333000181"_qs, u"12345678909"_qs, u"<CNPJ>11222333000181</CNPJ>"_qs},
        {QString(), QString(), u"12345678909"_qs, u"<CPF>12345678909</CPF>"_qs},
    };
    for (const auto& caso : casos) {
        TConsCad c;
        c.UF = QStringLiteral("SP");
        c.IE = caso.IE;
        c.CNPJ = caso.CNPJ;
        c.CPF = caso.CPF;
        c.Versao = QStringLiteral("2.00");
        const QString xml = c.GerarXML();
        // The whole string is compared, so it fixes the attribute order (xmlns before versao) and
        // the order inside infCons: xServ, then UF, then the single identifier.
        EXPECT_EQ(xml, u"<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><xServ>CONS-CAD"
                       "</xServ><UF>SP</UF>"_qs
                           + caso.identificador + u"</infCons></ConsCad>"_qs);
        // Besides matching the exact text, each request must pass consCad_v2.00.xsd. On failure
        // the schema's messages are joined one per line into the assertion output.
        const TResultadoEsquema r = ValidarEsquemaNFe(xml.toUtf8(), QStringLiteral("consCad_v2.00.xsd"));
        EXPECT_TRUE(r.Valido) << r.Mensagens.join(u'\n').toStdString();
    }
}

TEST(TRetConsCad, DocumentsFilledBackAndEstablishmentsRead)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    TConsCad c;
    c.UF = QStringLiteral("SP");
    c.CNPJ = QStringLiteral("00000000000191");
    c.Versao = QStringLiteral("2.00");
    TCadastroResposta cnpj;
    cnpj.CNPJ = QStringLiteral("00000000000191");
    TCadastroResposta cpf;
    cpf.CPF = QStringLiteral("01234567890");
    // The last argument, true, makes the helper write the documents without their leading zeros,
    // as the two checks below confirm: 00000000000191 becomes 191 and 01234567890 becomes
    // 1234567890. The reader is then fed this shortened form.
    const QString resposta = RespostasDoPedidoTeste::RetConsCad(c.GerarXML(), 112, {cnpj, cpf}, true);
    ASSERT_TRUE(resposta.contains(u"<CNPJ>191</CNPJ>"));
    ASSERT_TRUE(resposta.contains(u"<CPF>1234567890</CPF>"));
    // Registers that drop the leading zeros break the layout's pattern; the answer as the layout
    // writes it is valid.
    const QString completa = RespostasDoPedidoTeste::RetConsCad(c.GerarXML(), 112, {cnpj, cpf});
    const TResultadoEsquema esquema = ValidarEsquemaNFe(completa.toUtf8(), QStringLiteral("retConsCad_v2.00.xsd"));
    EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString();

    // Reading the shortened answer must restore the zeros. The CNPJ comes back as 14 digits and
    // the CPF as 11, both at the top level and in each infCad.
    TRetConsCad r;
    r.XmlRetorno = resposta;
    ASSERT_TRUE(r.LerXML());
    EXPECT_EQ(r.versao, u"2.00"_qs);
    EXPECT_EQ(r.cStat, 112);
    EXPECT_EQ(r.UF, u"SP"_qs);
    EXPECT_EQ(r.cUF, 35);
    EXPECT_EQ(r.CNPJ, u"00000000000191"_qs);
    EXPECT_EQ(r.dhCons, TDateTime::fromDateTime(QDate(2025, 3, 14), QTime(11, 0, 5)));
    ASSERT_EQ(r.InfCad.Count(), 2);
    EXPECT_EQ(r.InfCad[0].CNPJ, u"00000000000191"_qs);
    EXPECT_EQ(r.InfCad[1].CPF, u"01234567890"_qs);
    // IE, xNome and the fields after them were never set on cnpj, so these values are what the
    // helper writes for an establishment by default.
    EXPECT_EQ(r.InfCad[0].IE, u"110042490114"_qs);
    EXPECT_EQ(r.InfCad[0].xNome, u"LOJA MODELO LTDA"_qs);
    EXPECT_EQ(r.InfCad[0].cSit, 1);
    EXPECT_EQ(r.InfCad[0].indCredCTe, 4);
    EXPECT_EQ(r.InfCad[0].CNAE, 4751201);
    EXPECT_EQ(r.InfCad[0].dIniAtiv, TDateTime::fromDate(QDate(2010, 5, 3)));
    EXPECT_TRUE(r.InfCad[0].dBaixa.isNull());
    EXPECT_EQ(r.InfCad[0].cMun, 3550308);
    EXPECT_EQ(r.InfCad[0].xMun, u"SAO PAULO"_qs);
    EXPECT_EQ(r.InfCad[0].CEP, u"1001000"_qs);

    // A reader whose XmlRetorno was never set has nothing to parse, and LerXML answers false.
    TRetConsCad vazio;
    EXPECT_FALSE(vazio.LerXML());
}

// tpAmb is never set here, yet the request carries 2, so that value comes from the object's
// default.
TEST(TAdmCSCNFCe, QueryNewAndRevoke)
{
    TAdmCSCNFCe p;
    p.Versao = QStringLiteral("1.00");
    p.raizCNPJ = QStringLiteral("11222333");
    p.idCsc = 1;
    p.codigoCsc = QStringLiteral("A1B2C3D4E5F6");
    const QString inicio =
        u"<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb><indOp>"_qs;
    // indOp is written as a number: query 1, new 2, revoke 3. Only the revoke adds dadosCsc, and
    // there idCsc is padded to six digits, so 1 becomes 000001.
    p.indOP = TnfIndOperacao::ioConsultaCSC;
    EXPECT_EQ(p.GerarXML(), inicio + u"1</indOp><raizCNPJ>11222333</raizCNPJ></admCscNFCe>"_qs);
    p.indOP = TnfIndOperacao::ioNovoCSC;
    EXPECT_EQ(p.GerarXML(), inicio + u"2</indOp><raizCNPJ>11222333</raizCNPJ></admCscNFCe>"_qs);
    p.indOP = TnfIndOperacao::ioRevogaCSC;
    EXPECT_EQ(p.GerarXML(), inicio + u"3</indOp><raizCNPJ>11222333</raizCNPJ><dadosCsc><idCsc>000001</idCsc>"
                                     "<codigoCsc>A1B2C3D4E5F6</codigoCsc></dadosCsc></admCscNFCe>"_qs);
    // The name comes from a static call: a 14-character prefix followed by the 12 characters of
    // -ped-csc.xml, 26 in all.
    EXPECT_TRUE(TAdmCSCNFCe::ObterNomeArquivo().endsWith(u"-ped-csc.xml"));
    EXPECT_EQ(TAdmCSCNFCe::ObterNomeArquivo().size(), 14 + 12);
}

TEST(TRetAdmCSCNFCe, ReadsTheCodes)
{
    TAdmCSCNFCe p;
    p.indOP = TnfIndOperacao::ioNovoCSC;
    // The helper builds the answer from the request, so indOP comes back as the new-code operation
    // p asked for. p sets neither Versao nor tpAmb, yet the answer is read as 1.00 and
    // homologation.
    const QString resposta =
        RespostasDoPedidoTeste::RetAdmCscNFCe(p.GerarXML(), 151, {{1, u"TOKEN-UM"_qs}, {2, u"TOKEN-DOIS"_qs}});
    TRetAdmCSCNFCe r;
    r.XmlRetorno = resposta;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, u"1.00"_qs);
    EXPECT_EQ(r.cStat, 151);
    EXPECT_EQ(r.indOP, TnfIndOperacao::ioNovoCSC);
    EXPECT_EQ(r.tpAmb, TFisTipoAmbiente::taHomologacao);
    // Both codes in the list come back in their order, the second with id 2 and its token text as
    // given to the helper.
    ASSERT_EQ(r.dadosCsc.Count(), 2);
    EXPECT_EQ(r.dadosCsc[0].idCsc, 1);
    EXPECT_EQ(r.dadosCsc[1].codigoCsc, u"TOKEN-DOIS"_qs);
    // As with the register, a reader with nothing set fails to read.
    TRetAdmCSCNFCe vazio;
    EXPECT_FALSE(vazio.LerXml());
}
