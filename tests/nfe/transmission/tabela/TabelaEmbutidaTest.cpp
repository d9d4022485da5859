// The shape of the services table built into the program: its sections, redirections, WSDL and
// SOAP values and NFC-e address keys, and its bytes (ASCII, CR LF).

#include <QFile>

#include <gtest/gtest.h>

#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/ini/IniFile.h"
#include "tests/support/QtPrinters.h"

namespace {

// The 27 state codes, in the order the built-in table lists their sections. ExatamenteAs127Secoes
// compares whole lists, so this order matters.
const QStringList UFS = {
    u"AC"_qs, u"AL"_qs, u"AM"_qs, u"AP"_qs, u"BA"_qs, u"CE"_qs, u"DF"_qs, u"ES"_qs, u"GO"_qs,
    u"MA"_qs, u"MG"_qs, u"MS"_qs, u"MT"_qs, u"PA"_qs, u"PB"_qs, u"PE"_qs, u"PI"_qs, u"PR"_qs,
    u"RJ"_qs, u"RN"_qs, u"RO"_qs, u"RR"_qs, u"RS"_qs, u"SC"_qs, u"SE"_qs, u"SP"_qs, u"TO"_qs,
};
// These states have their own NFe sections with no Usar key. Every other state redirects: MA to
// SVAN and the rest to SVRS.
const QStringList PROPRIOS_NFE = {u"AM"_qs, u"BA"_qs, u"GO"_qs, u"MG"_qs, u"MS"_qs,
                                  u"MT"_qs, u"PE"_qs, u"PR"_qs, u"RS"_qs, u"SP"_qs};
// These states have their own NFC-e sections. Every other state redirects to NFCe_SVRS.
const QStringList PROPRIOS_NFCE = {u"AM"_qs, u"GO"_qs, u"MG"_qs, u"MS"_qs, u"MT"_qs, u"PR"_qs, u"RS"_qs, u"SP"_qs};
const QStringList AMBIENTES = {u"P"_qs, u"H"_qs};

class TabelaEmbutida : public ::testing::Test
{
protected:
    // The resource is parsed once for the whole suite, and the tests only read FIni.
    static void SetUpTestSuite()
    {
        TConfiguracoesNFe conf;
        conf.WebServices().LerParamsDoRecurso();
        FIni = new IniFile(u"FisNFeServicos"_qs, conf.WebServices().Params());
    }
    static void TearDownTestSuite()
    {
        delete FIni;
        FIni = nullptr;
    }
    // FIni is created in SetUpTestSuite, then deleted and reset to null in TearDownTestSuite.
    static IniFile* FIni;
};
IniFile* TabelaEmbutida::FIni = nullptr;

// Checks the raw resource bytes: the file ends with CR LF, and every other byte is printable
// ASCII, CR or LF.
TEST_F(TabelaEmbutida, AsciiComCrLf)
{
    QFile f(u":/FISNFESERVICOS"_qs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts of LF and CR LF mean that no LF stands without a CR before it.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        ASSERT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n') << "byte " << i;
    }
}

// For each model the expected list holds every state, then the shared authorities, each with P
// before H, and finally five WSDL and SOAP sections. NFe has 27+5 authorities × 2 = 64 sections,
// NFC-e has 27+2 × 2 = 58, and 64+58+5 gives 127.
TEST_F(TabelaEmbutida, ExatamenteAs127Secoes)
{
    QStringList esperadas;
    for (const QString& modelo : {u"NFe"_qs, u"NFCe"_qs}) {
        QStringList autoridades = UFS;
        autoridades << (modelo == u"NFe" ? QStringList {u"SVAN"_qs, u"SVRS"_qs, u"SVC-AN"_qs, u"SVC-RS"_qs, u"AN"_qs}
                                         : QStringList {u"SVAN"_qs, u"SVRS"_qs});
        for (const QString& a : autoridades)
            for (const QString& amb : AMBIENTES)
                esperadas << modelo + u'_' + a + u'_' + amb;
    }
    esperadas << u"WSDL_V4"_qs << u"WSDL_V4_SP"_qs << u"SOAP_V4"_qs << u"SOAP_V4_SP"_qs << u"SOAP_V4_BA"_qs;
    EXPECT_EQ(esperadas.size(), 127);
    EXPECT_EQ(FIni->sections(), esperadas);
}

// For every state and environment this checks the Usar redirection of both models. It also checks
// that each NFC-e section keeps its own QR-code and consultation keys, even when it redirects.
TEST_F(TabelaEmbutida, RedirecionamentoDeCadaEstado)
{
    for (const QString& uf : UFS) {
        for (const QString& amb : AMBIENTES) {
            const QString nfe = u"NFe_"_qs + uf + u'_' + amb;
            const QString esperadaNFe = PROPRIOS_NFE.contains(uf) ? QString()
                                        : uf == u"MA" ? u"NFe_SVAN_"_qs + amb
                                                      : u"NFe_SVRS_"_qs + amb;
            EXPECT_EQ(FIni->readString(nfe, u"Usar"_qs, {}), esperadaNFe) << nfe.toStdString();
            const QString nfce = u"NFCe_"_qs + uf + u'_' + amb;
            const QString esperadaNFCe = PROPRIOS_NFCE.contains(uf) ? QString() : u"NFCe_SVRS_"_qs + amb;
            EXPECT_EQ(FIni->readString(nfce, u"Usar"_qs, {}), esperadaNFCe) << nfce.toStdString();
            // Every NFC-e state section holds its own QR-code and consultation addresses.
            EXPECT_FALSE(FIni->readString(nfce, u"URL-QRCode"_qs, {}).isEmpty()) << nfce.toStdString();
            EXPECT_FALSE(FIni->readString(nfce, u"URL-ConsultaNFCe"_qs, {}).isEmpty()) << nfce.toStdString();
        }
    }
    // Shared, national, WSDL and SOAP sections redirect nowhere.
    for (const QString& secao : FIni->sections()) {
        // The patterns _SV (the shared services), _AN_ (national) and _V4 (WSDL and SOAP) appear
        // in no state section name, so this loop touches only those groups.
        if (secao.contains(u"_SV"_qs) || secao.contains(u"_AN_"_qs) || secao.contains(u"_V4"_qs)) {
            EXPECT_FALSE(FIni->valueExists(secao, u"Usar"_qs)) << secao.toStdString();
        }
    }
    // The NFC-e SVAN sections exist but have no keys.
    EXPECT_TRUE(FIni->keys(u"NFCe_SVAN_P"_qs).isEmpty());
    EXPECT_TRUE(FIni->keys(u"NFCe_SVAN_H"_qs).isEmpty());
}

// No section sets a WSDL key, and only the two Bahia NFe sections set SoapAction, both naming
// SOAP_V4_BA.
TEST_F(TabelaEmbutida, SoABahiaNomeiaUmaSecaoSoap)
{
    QStringList comAcao;
    for (const QString& secao : FIni->sections()) {
        EXPECT_FALSE(FIni->valueExists(secao, u"WSDL"_qs)) << secao.toStdString();
        if (FIni->valueExists(secao, u"SoapAction"_qs)) {
            comAcao << secao;
            EXPECT_EQ(FIni->readString(secao, u"SoapAction"_qs, {}), u"SOAP_V4_BA");
        }
    }
    EXPECT_EQ(comAcao, (QStringList {u"NFe_BA_P"_qs, u"NFe_BA_H"_qs}));
}

// Five sections hold the same seven keys in the same order. Each value is the namespace plus the
// WSDL name, with the action appended only in SOAP sections, giving 5 × 7 = 35 values.
TEST_F(TabelaEmbutida, Os35ValoresWsdlESoap)
{
    const QString ns = u"http://www.portalfiscal.inf.br/nfe/wsdl/"_qs;
    const QStringList chaves = {u"NFeAutorizacao_4.00"_qs,   u"NFeRetAutorizacao_4.00"_qs, u"NfeInutilizacao_4.00"_qs,
                                u"NFeConsultaProtocolo_4.00"_qs, u"NFeStatusServico_4.00"_qs, u"RecepcaoEvento_4.00"_qs,
                                u"CadConsultaCadastro_4.00"_qs};
    const QStringList nacional = {u"NFeAutorizacao4"_qs,        u"NFeRetAutorizacao4"_qs, u"NFeInutilizacao4"_qs,
                                  u"NFeConsultaProtocolo4"_qs,  u"NFeStatusServico4"_qs,  u"NFeRecepcaoEvento4"_qs,
                                  u"CadConsultaCadastro4"_qs};
    const QStringList sp = {u"NfeAutorizacao4"_qs, u"NfeRetAutorizacao4"_qs, u"NfeInutilizacao4"_qs, u"NfeConsulta4"_qs,
                            u"NfeStatusServico4"_qs, u"RecepcaoEvento4"_qs, u"CadConsultaCadastro4"_qs};
    const QStringList acoes = {u"/nfeAutorizacaoLote"_qs, u"/nfeRetAutorizacaoLote"_qs, u"/nfeInutilizacaoNF"_qs,
                               u"/nfeConsultaNF"_qs,      u"/nfeStatusServicoNF"_qs,    u"/nfeRecepcaoEvento"_qs,
                               u"/consultaCadastro"_qs};
    // SP differs from the national actions only at index 5, the event key, whose action ends in
    // NF.
    QStringList acoesSP = acoes;
    acoesSP[5] = u"/nfeRecepcaoEventoNF"_qs;
    // BA takes the national WSDL names except the protocol query at index 3, and it takes SP's
    // actions.
    QStringList ba = nacional;
    ba[3] = u"NFeConsulta4"_qs;

    struct Secao
    {
        QString nome;
        QStringList wsdl;
        QStringList acoes;
    };
    const QList<Secao> secoes = {{u"WSDL_V4"_qs, nacional, {}},      {u"WSDL_V4_SP"_qs, sp, {}},
                                 {u"SOAP_V4"_qs, nacional, acoes},   {u"SOAP_V4_SP"_qs, sp, acoesSP},
                                 {u"SOAP_V4_BA"_qs, ba, acoesSP}};
    int valores = 0;
    for (const Secao& s : secoes) {
        EXPECT_EQ(FIni->keys(s.nome), chaves) << s.nome.toStdString();
        for (qsizetype i = 0; i < chaves.size(); ++i, ++valores)
            EXPECT_EQ(FIni->readString(s.nome, chaves[i], {}), ns + s.wsdl[i] + (s.acoes.isEmpty() ? QString() : s.acoes[i]))
                << s.nome.toStdString() << " " << chaves[i].toStdString();
    }
    EXPECT_EQ(valores, 35);
}

} // namespace
