// Every fact of the repository's copies resolves, through the built-in table, to its address and
// to the version the service speaks: the states and the contingency authorities through the NF-e
// form, the shared and national authorities through the full form. Once on a schema folder of
// empty files named like the official package and once on the package itself. Then the facts no
// table holds, each ending in its message, and the NFC-e QR-code and consultation addresses.

#include <map>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "nfe/model/codes/EFisException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/tabela/TTabelaServicos.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/PastaEsquemasVazios.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempDataRoot.h"

namespace {

using A = TFisTipoAmbiente;

// Ends in a slash because fatos appends the bare file name.
const QString PASTA_FATOS = QStringLiteral(ZAVO_SOURCE_DIR "/nfe/transmission/tabela/");
const QString NS = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");
// The 27 state codes; the count checked at the end of EnderecosNFCe depends on this number.
const QStringList UFS = {
    u"AC"_qs, u"AL"_qs, u"AM"_qs, u"AP"_qs, u"BA"_qs, u"CE"_qs, u"DF"_qs, u"ES"_qs, u"GO"_qs,
    u"MA"_qs, u"MG"_qs, u"MS"_qs, u"MT"_qs, u"PA"_qs, u"PB"_qs, u"PE"_qs, u"PI"_qs, u"PR"_qs,
    u"RJ"_qs, u"RN"_qs, u"RO"_qs, u"RR"_qs, u"RS"_qs, u"SC"_qs, u"SE"_qs, u"SP"_qs, u"TO"_qs,
};

// The rows of a facts file after its header, split at the commas.
QList<QStringList> fatos(const QString& nome)
{
    QFile f(PASTA_FATOS + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    QList<QStringList> linhas;
    // Read as Latin-1 and split on CRLF, dropping empty pieces such as the one after the last line
    // break; the loop's index 1 skips the header.
    const QStringList texto = QString::fromLatin1(f.readAll()).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < texto.size(); ++i)
        linhas.append(texto[i].split(u','));
    return linhas;
}

// The layout that asks for a service of the facts, and the version the service speaks.
struct ServicoDoFato
{
    TLayOut layout;
    const char* versao;
};
// Every service in sefaz-webservices.csv except the two skipped rows must appear here, because
// SERVICOS.at throws for any other and fails the test.
const std::map<QString, ServicoDoFato> SERVICOS = {
    {u"NfeStatusServico"_qs, {TLayOut::LayNfeStatusServico, "4.00"}},
    {u"NfeAutorizacao"_qs, {TLayOut::LayNfeAutorizacao, "4.00"}},
    {u"NfeRetAutorizacao"_qs, {TLayOut::LayNfeRetAutorizacao, "4.00"}},
    {u"NfeConsultaProtocolo"_qs, {TLayOut::LayNfeConsulta, "4.00"}},
    {u"NfeInutilizacao"_qs, {TLayOut::LayNfeInutilizacao, "4.00"}},
    {u"RecepcaoEvento"_qs, {TLayOut::LayNFeEvento, "1.00"}},
    {u"NfeConsultaCadastro"_qs, {TLayOut::LayNfeCadastro, "2.00"}},
    {u"NfeDistribuicaoDFe"_qs, {TLayOut::LayDistDFeInt, "1.01"}},
    {u"NfeConsultaDest"_qs, {TLayOut::LayNFeConsNFeDest, "1.01"}},
    {u"NfeDownloadNF"_qs, {TLayOut::LayNFeDownloadNFe, "1.00"}},
    {u"RecepcaoEPEC"_qs, {TLayOut::LayNFCeEPEC, "1.00"}},
    {u"CscNFCe"_qs, {TLayOut::LayAdministrarCSCNFCe, "1.00"}},
};

// Fields filled by one resolution; when erro holds an exception's message, versao stays empty.
struct Resultado
{
    QString url;
    QString versao;
    QString wsdl;
    QString acao;
    QString erro;
};

// The engine on the built-in table (a data root without an override file).
class Resolucao
{
public:
    // Pointing the services file at a name that does not exist in a fresh data root makes the
    // engine use its built-in table.
    explicit Resolucao(const QString& pastaEsquemas)
    {
        FNFe.Configuracoes().Arquivos().setPathSchemas(pastaEsquemas);
        FNFe.Configuracoes().Arquivos().setIniServicos(FRaiz.file(u"ausente.ini"_qs));
    }

    // The NF-e form: the configured model, state (or contingency) and environment.
    Resultado nfe(TnfModeloDF modelo, const QString& uf, A ambiente, TLayOut layout,
                  TFisTipoEmissao forma = TFisTipoEmissao::teNormal)
    {
        FNFe.Configuracoes().Geral().setModeloDF(modelo);
        FNFe.Configuracoes().Geral().setFormaEmissao(forma);
        FNFe.Configuracoes().WebServices().setUF(uf);
        FNFe.Configuracoes().WebServices().setAmbiente(ambiente);
        // Catches a UF setter that rejects or rewrites the state, which would otherwise resolve a
        // different section without notice.
        EXPECT_EQ(FNFe.Configuracoes().WebServices().UF(), uf);
        return pedir([&](double& v, Resultado& r) { FNFe.LerServicoDeParams(layout, v, r.url, r.wsdl, r.acao); });
    }

    // The full form, for the shared and national authorities.
    Resultado completa(const QString& modelo, const QString& uf, A ambiente, const QString& servico, double versao = 4.00)
    {
        return pedir([&](double& v, Resultado& r) {
            // In the full form the version goes in; the QR-code checks pass the QR version through
            // this parameter.
            v = versao;
            FNFe.LerServicoDeParams(modelo, uf, ambiente, servico, v, r.url, r.wsdl, r.acao);
        });
    }

private:
    // v starts at 0 and is formatted only when f returns. On an EFisDFeException, erro receives
    // the message and the other fields keep whatever f had set.
    Resultado pedir(const std::function<void(double&, Resultado&)>& f)
    {
        Resultado r;
        double v = 0;
        try {
            f(v, r);
            r.versao = TTabelaServicos::TextoVersao(v);
        } catch (const EFisDFeException& e) {
            r.erro = e.mensagem();
        }
        return r;
    }

    TempDataRoot FRaiz;
    TFisNFe FNFe;
};

A ambiente(const QString& tpAmb)
{
    // Any value other than "1" means homologation.
    return tpAmb == u"1" ? A::taProducao : A::taHomologacao;
}

// The exact message for a section that exists but lacks the service's key; callers compare the
// text in full.
QString faltaUrl(const QString& servico, const QString& secao)
{
    return QStringLiteral("URL para o serviço \"%1\" não encontrada na sessão \"%2\" no arquivo \"FisNFeServicos\"")
        .arg(servico, secao);
}

enum class Pasta { Vazios, Oficial };

class ResolucaoDosFatos : public ::testing::TestWithParam<Pasta>
{
protected:
    void SetUp() override
    {
        // The official package is required only for Pasta::Oficial; the other case uses a folder
        // of empty files named like it.
        if (GetParam() == Pasta::Oficial) {
            ZAVO_EXIGIR_ESQUEMAS_NFE();
            FPasta = PastaEsquemasNFe() + u'/';
        } else {
            FPasta = FVazios.path();
        }
        FResolucao = std::make_unique<Resolucao>(FPasta);
    }

    PastaEsquemasVazios FVazios;
    QString FPasta;
    std::unique_ptr<Resolucao> FResolucao;
};

TEST_P(ResolucaoDosFatos, CadaFatoDaSeuEnderecoEVersao)
{
    // Maps (model, state) to the authority that serves it. operator[] on a pair absent from the
    // facts yields an empty string, which matches no authority.
    std::map<std::pair<QString, QString>, QString> autorizador;
    for (const QStringList& f : fatos(u"sefaz-autorizadores.csv"_qs))
        autorizador[{f[0], f[1]}] = f[2];

    for (const QStringList& f : fatos(u"sefaz-webservices.csv"_qs)) {
        const QString &modelo = f[0], &autoridade = f[1], &tpAmb = f[2], &servico = f[3], &url = f[6];
        // QR addresses are checked in EnderecosNFCe, and EPECStatusServico is the row the
        // generator leaves out of the table.
        if (servico == u"NfeConsultaQR" || servico == u"EPECStatusServico")
            continue;
        SCOPED_TRACE(f.join(u',').toStdString());
        const ServicoDoFato& s = SERVICOS.at(servico);
        // Any model other than "55" is taken as NFC-e.
        const TnfModeloDF m = modelo == u"55" ? TnfModeloDF::moNFe : TnfModeloDF::moNFCe;
        const QString prefixo = m == TnfModeloDF::moNFe ? u"NFe"_qs : u"NFCe"_qs;
        QList<Resultado> obtidos;
        // Contingency rows are reached through SP with the matching emission form. Shared and
        // national rows, which are not in UFS, go through the full form with the layout's service
        // name. A model 55 SVAN row, for example, resolves both as NFe/SVAN and through MA, which
        // the authorities file maps to SVAN.
        if (autoridade == u"SVCAN" || autoridade == u"SVCRS") {
            const auto forma = autoridade == u"SVCAN" ? TFisTipoEmissao::teSVCAN : TFisTipoEmissao::teSVCRS;
            obtidos << FResolucao->nfe(m, u"SP"_qs, ambiente(tpAmb), s.layout, forma);
        } else if (!UFS.contains(autoridade)) {
            obtidos << FResolucao->completa(prefixo, autoridade, ambiente(tpAmb), LayOutToServico(s.layout));
        }
        // The state itself, or every state the authority serves.
        for (const QString& uf : UFS)
            if (autorizador[{modelo, uf}] == autoridade)
                obtidos << FResolucao->nfe(m, uf, ambiente(tpAmb), s.layout);
        // Every row must be reachable some way; a row whose authority no state maps to and that is
        // neither contingency nor shared would end here.
        ASSERT_FALSE(obtidos.isEmpty());
        for (const Resultado& r : obtidos) {
            EXPECT_EQ(r.erro, u"");
            EXPECT_EQ(r.url, url);
            EXPECT_EQ(r.versao, QString::fromLatin1(s.versao));
            // No fact gives a WSDL, so every resolved wsdl must be empty.
            EXPECT_EQ(r.wsdl, u"");
        }
    }
}

TEST_P(ResolucaoDosFatos, BahiaUsaAsAcoesSoapDaBahia)
{
    for (const A amb : {A::taProducao, A::taHomologacao}) {
        const Resultado consulta = FResolucao->nfe(TnfModeloDF::moNFe, u"BA"_qs, amb, TLayOut::LayNfeConsulta);
        EXPECT_EQ(consulta.acao, NS + u"NFeConsulta4/nfeConsultaNF"_qs);
        EXPECT_EQ(consulta.versao, u"4.00");
        const Resultado evento = FResolucao->nfe(TnfModeloDF::moNFe, u"BA"_qs, amb, TLayOut::LayNFeEvento);
        EXPECT_EQ(evento.acao, NS + u"NFeRecepcaoEvento4/nfeRecepcaoEventoNF"_qs);
        EXPECT_EQ(evento.versao, u"1.00");
        // "SOAP_V4_BA" has no "NfeConsultaCadastro" key: no action (the service's default) and
        // the version of consCad_v2.00.
        const Resultado cadastro = FResolucao->nfe(TnfModeloDF::moNFe, u"BA"_qs, amb, TLayOut::LayNfeCadastro);
        EXPECT_EQ(cadastro.erro, u"");
        EXPECT_EQ(cadastro.acao, u"");
        EXPECT_EQ(cadastro.versao, u"2.00");
        // Other states name no SOAP section.
        EXPECT_EQ(FResolucao->nfe(TnfModeloDF::moNFe, u"SP"_qs, amb, TLayOut::LayNfeConsulta).acao, u"");
    }
}

TEST_P(ResolucaoDosFatos, FatosAusentesTerminamNaSuaSecao)
{
    // Messages name sections ending in _P or _H. The contingency sections are written "SVC-AN" and
    // "SVC-RS", unlike the SVCAN and SVCRS authority names in the facts. MA resolves to the SVAN
    // section while AM keeps its own, and neither has NfeConsultaCadastro.
    for (const QString& amb : {u"P"_qs, u"H"_qs}) {
        const A a = amb == u"P" ? A::taProducao : A::taHomologacao;
        const QString cadastro = u"NfeConsultaCadastro"_qs;
        EXPECT_EQ(FResolucao->nfe(TnfModeloDF::moNFe, u"MA"_qs, a, TLayOut::LayNfeCadastro).erro,
                  faltaUrl(cadastro, u"NFe_SVAN_"_qs + amb));
        EXPECT_EQ(FResolucao->nfe(TnfModeloDF::moNFe, u"AM"_qs, a, TLayOut::LayNfeCadastro).erro,
                  faltaUrl(cadastro, u"NFe_AM_"_qs + amb));
        EXPECT_EQ(FResolucao->nfe(TnfModeloDF::moNFe, u"SP"_qs, a, TLayOut::LayNfeCadastro, TFisTipoEmissao::teSVCAN).erro,
                  faltaUrl(cadastro, u"NFe_SVC-AN_"_qs + amb));
        // CSC administration: only AM and GO have it; the other states end in their own section
        // or in the shared one they use.
        for (const QString& uf : UFS) {
            const Resultado r = FResolucao->nfe(TnfModeloDF::moNFCe, uf, a, TLayOut::LayAdministrarCSCNFCe);
            if (uf == u"AM" || uf == u"GO") {
                EXPECT_EQ(r.versao, u"1.00") << uf.toStdString();
                continue;
            }
            // These six states have their own NFC-e section; every other state except AM and GO
            // falls into NFCe_SVRS.
            const bool proprio = QStringList {u"MG"_qs, u"MS"_qs, u"MT"_qs, u"PR"_qs, u"RS"_qs, u"SP"_qs}.contains(uf);
            EXPECT_EQ(r.erro, faltaUrl(u"AdministrarCSCNFCe"_qs, u"NFCe_"_qs + (proprio ? uf : u"SVRS"_qs) + u'_' + amb));
        }
        // NFC-e in SVC contingency and NFC-e events sent to the national environment.
        for (const auto forma : {TFisTipoEmissao::teSVCAN, TFisTipoEmissao::teSVCRS})
            EXPECT_EQ(FResolucao->nfe(TnfModeloDF::moNFCe, u"SP"_qs, a, TLayOut::LayNfeAutorizacao, forma).erro,
                      QStringLiteral("Sessão \"NFCe_%1_%2\", não encontrada no arquivo \"FisNFeServicos\"")
                          .arg(forma == TFisTipoEmissao::teSVCAN ? u"SVC-AN"_qs : u"SVC-RS"_qs, amb));
        EXPECT_EQ(FResolucao->completa(u"NFCe"_qs, u"AN"_qs, a, u"RecepcaoEvento"_qs).erro,
                  QStringLiteral("Sessão \"NFCe_AN_%1\", não encontrada no arquivo \"FisNFeServicos\"").arg(amb));
    }
    // The SVC-RS registration query is checked only in homologation.
    EXPECT_EQ(FResolucao->nfe(TnfModeloDF::moNFe, u"SP"_qs, A::taHomologacao, TLayOut::LayNfeCadastro,
                              TFisTipoEmissao::teSVCRS).erro,
              faltaUrl(u"NfeConsultaCadastro"_qs, u"NFe_SVC-RS_H"_qs));
}

INSTANTIATE_TEST_SUITE_P(Esquemas, ResolucaoDosFatos, ::testing::Values(Pasta::Vazios, Pasta::Oficial),
                         [](const auto& caso) { return caso.param == Pasta::Vazios ? "PastaDeVazios" : "PacoteOficial"; });

TEST(PastaEsquemasVaziosTeste, NomesDoPacoteOficial)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // Every name PastaEsquemasVazios creates must exist in the official package, so the folder of
    // empty files matches what the package offers.
    for (const QString& nome : PastaEsquemasVazios::nomes())
        EXPECT_TRUE(QFile::exists(PastaEsquemasNFe() + u'/' + nome)) << nome.toStdString();
}

// QR-code and consultation addresses need no schema: a folder without any is enough.
TEST(EnderecosNFCe, QrCodeEConsultaDeCadaEstadoEmCadaVersao)
{
    QTemporaryDir semEsquemas;
    Resolucao resolucao(semEsquemas.path() + u'/');
    // QR addresses are keyed by authority and tpAmb. The consultation addresses use the same key,
    // but nfce-url-consulta.csv puts tpAmb first and the state second.
    std::map<std::pair<QString, QString>, QString> qr;
    for (const QStringList& f : fatos(u"sefaz-webservices.csv"_qs))
        if (f[3] == u"NfeConsultaQR")
            qr[{f[1], f[2]}] = f[6];
    std::map<std::pair<QString, QString>, QString> consulta;
    for (const QStringList& f : fatos(u"nfce-url-consulta.csv"_qs))
        consulta[{f[1], f[0]}] = f[2];

    int conferidos = 0;
    for (const QString& uf : UFS) {
        for (const QString& tpAmb : {u"1"_qs, u"2"_qs}) {
            // QR versions 0 to 3 go in as the service version, and the expected addresses do not
            // depend on it, so every version must give the same pair; conferidos counts each one.
            for (int versaoQR = 0; versaoQR <= 3; ++versaoQR, ++conferidos) {
                SCOPED_TRACE(QStringLiteral("%1 tpAmb %2 QR %3").arg(uf, tpAmb).arg(versaoQR).toStdString());
                const Resultado r = resolucao.completa(u"NFCe"_qs, uf, ambiente(tpAmb), u"URL-QRCode"_qs, versaoQR);
                EXPECT_EQ(r.erro, u"");
                EXPECT_EQ(r.url, qr.at({uf, tpAmb}));
                const Resultado c = resolucao.completa(u"NFCe"_qs, uf, ambiente(tpAmb), u"URL-ConsultaNFCe"_qs, versaoQR);
                EXPECT_EQ(c.url, consulta.at({uf, tpAmb}));
            }
        }
    }
    // 27 states × 2 environments × 4 QR versions = 216 combinations.
    EXPECT_EQ(conferidos, 27 * 2 * 4);
}

} // namespace
