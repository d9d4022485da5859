// The processed-document builders: the NF-e's nfeProc in its four input modes with its alerts,
// checked against the official procNFe schema and xmlsec1, and the generic holder's differences.

#include "nfe/transmission/proc/TGeradorProcNFe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "nfe/model/NFeRegistros.h"
#include "nfe/model/codes/EFisException.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/proc/TProcDFe.h"
#include "platform/money/Errors.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestPki.h"

namespace {

// Tests TGeradorProcNFe, which wraps a signed NF-e and its authorization protocol into an nfeProc
// document, and the generic TProcDFe holder. The ProcNFe fixture installs state-based time zone
// detection, sets an alert format so alerts compare as plain strings, and restores the previous
// time zone afterwards. Each test picks one input source on proc: given texts, a situation reply
// file, individual fields, or a receipt reply file. It then calls GerarXML and checks the output
// text, the values written back into proc, or the alert list. One signed NF-e, built once by
// nfeAssinada, supplies the key and digest that the protocol helpers embed.
const QString DECLARACAO = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString NS = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString NPROT = QStringLiteral("141260000012345");

// One signed NF-e for the whole suite (signing costs a key load and an RSA signature).
struct NFeAssinada
{
    // Kept with its declaration; tests strip it with mid(DECLARACAO.size()) before embedding the
    // NF-e inside nfeProc.
    QString xml;   // with its declaration
    QString chave;
    // The signature's DigestValue, which protocolo puts into digVal so the protocol matches this
    // NF-e.
    QString digest;
};

// The function-local static is built on the first call and shared by every later test; C++11 makes
// that first initialization run once.
const NFeAssinada& nfeAssinada()
{
    static const NFeAssinada assinada = [] {
        FisNFeTeste teste;
        // Saving is switched off, since only the in-memory signed text is used.
        teste.nfe().Configuracoes().Arquivos().setSalvar(false);
        NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
        nota.Assinar();
        return NFeAssinada{nota.XMLAssinado(), nota.NumID(), nota.NFe().signature.DigestValue};
    }();
    return assinada;
}

// Builds a protNFe whose chNFe and digVal come from the signed NF-e. The parameter replaces the
// infProt opening tag; by default that tag carries Id "ID" followed by NPROT.
QString protocolo(const QString& infProtAbre = QStringLiteral("<infProt Id=\"ID141260000012345\">"))
{
    return QStringLiteral("<protNFe versao=\"4.00\">") + infProtAbre + QStringLiteral("<tpAmb>2</tpAmb><verAplic>PR-v4.0</verAplic><chNFe>")
           + nfeAssinada().chave + QStringLiteral("</chNFe><dhRecbto>2026-01-15T10:31:02-03:00</dhRecbto><nProt>") + NPROT
           + QStringLiteral("</nProt><digVal>") + nfeAssinada().digest
           + QStringLiteral("</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
}

class ProcNFe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so TearDown can put it back and the zone chosen here does not leak into other
        // suites.
        fusoAnterior = TimeZoneConfInstalada();
        // Offsets come from a state rather than the machine, so the expected dhRecbto offsets in
        // the cases are fixed.
        InstalarTimeZoneConf({TFisModoDeteccaoFuso::tzEstado, QString()});
        // Each alert then reads, for example, "XR04|NFE|NFE|NFe não encontrada no XML", which the
        // tests compare directly.
        gerador.Gerador().Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%DESCRICAO%|%MSG%");
        // The parameterized cases override this version per case.
        proc.Versao = QStringLiteral("4.00");
    }
    void TearDown() override { InstalarTimeZoneConf(fusoAnterior); }

    // Writes the content as UTF-8 into the temporary folder and returns the path even if opening
    // fails.
    QString arquivo(const QString& nome, const QString& conteudo)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly))
            f.write(conteudo.toUtf8());
        return caminho;
    }
    QString arquivoNFe() { return arquivo(QStringLiteral("nfe.xml"), nfeAssinada().xml); }
    // The protNFe of the output.
    [[nodiscard]] QString protNFeGerado() const
    {
        // The const_cast is needed because Gerador() is reached through a non-const object.
        const QString& saida = const_cast<ProcNFe*>(this)->gerador.Gerador().ArquivoFormatoXML;
        const qsizetype i = saida.indexOf(QStringLiteral("<protNFe"));
        // 10 is the length of "</protNFe>", so the slice includes the closing tag; with no
        // "<protNFe" the result is empty.
        return i < 0 ? QString() : saida.mid(i, saida.indexOf(QStringLiteral("</protNFe>")) + 10 - i);
    }
    [[nodiscard]] QStringList alertas() { return gerador.Gerador().ListaDeAlertas; }

    QTemporaryDir pasta;
    TProcNFe proc;
    // Holds proc by reference, so proc must be declared before it to be constructed first.
    TGeradorProcNFe gerador{proc};
    TTimeZoneConf fusoAnterior;
};

// ---- Given texts ---------------------------------------------------------------------------------

TEST_F(ProcNFe, TextosDadosDaoONfeProcExato)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // This path points to a file that is never written; success shows that the given XML_NFe text
    // is used instead of the path.
    proc.PathNFe = pasta.filePath(QStringLiteral("nao-lido.xml"));
    proc.XML_NFe = nfeAssinada().xml;
    proc.XML_prot = protocolo();
    ASSERT_TRUE(gerador.GerarXML()) << alertas().join(u'\n').toStdString();
    // Expected order: declaration, nfeProc with versao before xmlns, the NF-e without its own
    // declaration, the protocol exactly as given, then the closing tag.
    const QString esperado = DECLARACAO + QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"") + NS + QStringLiteral("\">")
                             + nfeAssinada().xml.mid(DECLARACAO.size()) + protocolo() + QStringLiteral("</nfeProc>");
    EXPECT_EQ(gerador.Gerador().ArquivoFormatoXML, esperado);

    const QByteArray bytes = esperado.toUtf8();
    const TResultadoEsquema resultado = ValidarEsquemaNFe(bytes, QStringLiteral("procNFe_v4.00.xsd"));
    EXPECT_TRUE(resultado.Valido) << resultado.Mensagens.join(u'\n').toStdString();
    const QString saida = arquivo(QStringLiteral("proc.xml"), esperado);
    // The signature over infNFe still verifies inside the proc, which shows the NF-e bytes were
    // embedded unchanged.
    EXPECT_TRUE(AssinaturaXmlsec1Valida(saida, NS + QStringLiteral(":infNFe")));
}

TEST_F(ProcNFe, TextoSemNFe)
{
    // A text without an NFe element fails with a single XR04 alert and leaves no output.
    proc.XML_NFe = QStringLiteral("<outro/>");
    proc.XML_prot = protocolo();
    EXPECT_FALSE(gerador.GerarXML());
    EXPECT_EQ(alertas(), QStringList{QStringLiteral("XR04|NFE|NFE|NFe não encontrada no XML")});
    EXPECT_TRUE(gerador.Gerador().ArquivoFormatoXML.isEmpty());
}

// ---- Situation reply -------------------------------------------------------------------------------

QString respostaSituacao(int cStat)
{
    const QString chave = nfeAssinada().chave;
    QString xml = QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                                 "<verAplic>PR-v4.1</verAplic><cStat>%1</cStat><xMotivo>Situacao %1</xMotivo><cUF>41</cUF>"
                                 "<dhRecbto>2026-02-01T09:00:00-03:00</dhRecbto><chNFe>%2</chNFe>")
                      .arg(cStat)
                      .arg(chave);
    // The inner protocol has its own verAplic and xMotivo, which differ from the reply's top-level
    // values so the tests can tell which source was used.
    xml += QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>PR-v4.0</verAplic><chNFe>") + chave
           + QStringLiteral("</chNFe><dhRecbto>2026-01-15T10:31:02-03:00</dhRecbto><nProt>") + NPROT
           + QStringLiteral("</nProt><digVal>DV==</digVal><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protNFe>");
    // Only status 101 adds a cancellation group, with its own Id, receipt time and protocol
    // number.
    if (cStat == 101)
        xml += QStringLiteral("<retCancNFe versao=\"4.00\"><infCanc Id=\"ID141260000099999\"><tpAmb>2</tpAmb><cStat>101</cStat>"
                              "<dhRecbto>2026-01-16T08:00:00-03:00</dhRecbto><nProt>141260000099999</nProt></infCanc>"
                              "</retCancNFe>");
    return xml + QStringLiteral("</retConsSitNFe>");
}

TEST_F(ProcNFe, RespostaDeSituacao)
{
    const QString chave = nfeAssinada().chave;
    // Situation mode: the NF-e comes from a file and the protocol is rebuilt from the reply.
    proc.PathNFe = arquivoNFe();
    proc.PathRetConsSitNFe = arquivo(QStringLiteral("sit100.xml"), respostaSituacao(100));
    ASSERT_TRUE(gerador.GerarXML()) << alertas().join(u'\n').toStdString();
    EXPECT_EQ(proc.chNFe, chave);
    // The rebuilt protocol gets Id from nProt, and verAplic and xMotivo from the reply's top level
    // (PR-v4.1, "Situacao 100"). dhRecbto, nProt and digVal come from the inner protNFe, and empty
    // cMsg and xMsg are appended.
    EXPECT_EQ(protNFeGerado(),
              QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID") + NPROT
                  + QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>PR-v4.1</verAplic><chNFe>") + chave
                  + QStringLiteral("</chNFe><dhRecbto>2026-01-15T10:31:02-03:00</dhRecbto><nProt>") + NPROT
                  + QStringLiteral("</nProt><digVal>DV==</digVal><cStat>100</cStat><xMotivo>Situacao 100</xMotivo>"
                                   "<cMsg></cMsg><xMsg></xMsg></infProt></protNFe>"));
    // The NF-e text read from PathNFe is written back into proc.
    EXPECT_EQ(proc.XML_NFe, nfeAssinada().xml);

    // Cancelled: receipt time and protocol of the cancellation.
    proc.XML_NFe.clear();
    // Both texts are cleared so the second run rereads the files instead of reusing the texts
    // filled in by the first run.
    proc.XML_prot.clear();
    proc.PathRetConsSitNFe = arquivo(QStringLiteral("sit101.xml"), respostaSituacao(101));
    ASSERT_TRUE(gerador.GerarXML());
    const QString cancelada = protNFeGerado();
    // For a cancelled note, Id, dhRecbto and nProt are taken from infCanc, while cStat and xMotivo
    // still come from the reply's top level.
    EXPECT_TRUE(cancelada.contains(QStringLiteral("<infProt Id=\"ID141260000099999\">"))) << cancelada.toStdString();
    EXPECT_TRUE(cancelada.contains(QStringLiteral("<dhRecbto>2026-01-16T08:00:00-03:00</dhRecbto><nProt>141260000099999</nProt>")));
    EXPECT_TRUE(cancelada.contains(QStringLiteral("<cStat>101</cStat><xMotivo>Situacao 101</xMotivo>")));
}

// ---- Fields ------------------------------------------------------------------------------------------

struct CasoCampos
{
    // Printed by PrintTo and also used as the test-name suffix by the instantiation below.
    const char* nome;
    QString versao;
    QString verAplic;
    QString nProt;
    QString idEsperado;
    QString dhRecbto;
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const CasoCampos& c, std::ostream* os)
{
    *os << c.nome;
}

class ProcNFeCampos : public ProcNFe, public ::testing::WithParamInterface<CasoCampos>
{
};

// Fields mode: with no texts and no reply paths, the protocol is built from proc's own fields.
TEST_P(ProcNFeCampos, ProtocoloDosCampos)
{
    const CasoCampos& c = GetParam();
    proc.PathNFe = arquivoNFe();
    proc.Versao = c.versao;
    proc.verAplic = c.verAplic;
    proc.nProt = c.nProt;
    proc.tpAmb = TFisTipoAmbiente::taHomologacao;
    proc.dhRecbto = TDateTime::fromDateTime(QDate(2026, 1, 15), QTime(10, 31, 2));
    proc.cStat = 100;
    // The ampersand must come out as &amp;. In this mode digVal is empty and cMsg is 0.
    proc.xMotivo = QStringLiteral("Autorizado o uso & sem pendências");
    ASSERT_TRUE(gerador.GerarXML()) << alertas().join(u'\n').toStdString();
    EXPECT_EQ(protNFeGerado(), QStringLiteral("<protNFe versao=\"") + c.versao + QStringLiteral("\"><infProt Id=\"")
                                   + c.idEsperado + QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>") + c.verAplic
                                   + QStringLiteral("</verAplic><chNFe>") + nfeAssinada().chave
                                   + QStringLiteral("</chNFe><dhRecbto>") + c.dhRecbto + QStringLiteral("</dhRecbto><nProt>")
                                   + c.nProt + QStringLiteral("</nProt><digVal></digVal><cStat>100</cStat>"
                                                              "<xMotivo>Autorizado o uso &amp; sem pendências</xMotivo>"
                                                              "<cMsg>0</cMsg><xMsg></xMsg></infProt></protNFe>"));
}

// The key's state is PR (-03:00); AM is -04:00.
INSTANTIATE_TEST_SUITE_P(
    Casos, ProcNFeCampos,
    ::testing::Values(CasoCampos{"Versao400", QStringLiteral("4.00"), QStringLiteral("AM-1.0"), NPROT,
                                 QStringLiteral("ID") + NPROT, QStringLiteral("2026-01-15T10:31:02-04:00")},
                      CasoCampos{"Versao200SemFuso", QStringLiteral("2.00"), QStringLiteral("AM-1.0"), NPROT,
                                 QStringLiteral("ID") + NPROT, QStringLiteral("2026-01-15T10:31:02")},
                      CasoCampos{"SVRSUsaOEstadoDaChave", QStringLiteral("4.00"), QStringLiteral("SVRS202601"), NPROT,
                                 QStringLiteral("ID") + NPROT, QStringLiteral("2026-01-15T10:31:02-03:00")},
                      CasoCampos{"ProtocoloComID", QStringLiteral("4.00"), QStringLiteral("PR-v4"),
                                 QStringLiteral("ID") + NPROT, QStringLiteral("ID") + NPROT,
                                 QStringLiteral("2026-01-15T10:31:02-03:00")}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- Receipt reply -------------------------------------------------------------------------------

QString grupoRecibo(const QString& chave, const QString& nProt, bool comId)
{
    // When comId is set, an Id of "ID" plus the protocol number is written on infProt.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt") + (comId ? QStringLiteral(" Id=\"ID") + nProt + u'"' : QString())
           + QStringLiteral("><tpAmb>2</tpAmb><chNFe>") + chave + QStringLiteral("</chNFe><nProt>") + nProt
           + QStringLiteral("</nProt><cStat>100</cStat></infProt></protNFe>");
}

TEST_F(ProcNFe, RespostaDoReciboAchaOGrupoDaChave)
{
    const QString outra = QStringLiteral("41260111222333000181550010000009991000000010");
    const QString grupo = grupoRecibo(nfeAssinada().chave, NPROT, false);
    proc.PathNFe = arquivoNFe();
    // Two groups for another key come before the matching one, so the search has to look past
    // them.
    proc.PathRetConsReciNFe = arquivo(QStringLiteral("recibo.xml"),
                                      QStringLiteral("<retConsReciNFe><cStat>104</cStat>")
                                          + grupoRecibo(outra, QStringLiteral("141260000000001"), true)
                                          + grupoRecibo(outra, QStringLiteral("141260000000002"), true) + grupo
                                          + QStringLiteral("</retConsReciNFe>"));
    ASSERT_TRUE(gerador.GerarXML()) << alertas().join(u'\n').toStdString();
    EXPECT_EQ(proc.nProt, NPROT);
    QString comId = grupo;
    // The matching group had no Id; the generator inserts "ID"+NPROT, stores that group in
    // XML_prot and ends the output with it.
    comId.replace(QStringLiteral("<infProt>"), QStringLiteral("<infProt Id=\"ID") + NPROT + QStringLiteral("\">"));
    EXPECT_EQ(proc.XML_prot, comId);
    EXPECT_TRUE(gerador.Gerador().ArquivoFormatoXML.endsWith(comId + QStringLiteral("</nfeProc>")));
}

TEST_F(ProcNFe, RespostaDoReciboSemAChave)
{
    const QString outra = QStringLiteral("41260111222333000181550010000009991000000010");
    proc.PathNFe = arquivoNFe();
    proc.PathRetConsReciNFe = arquivo(QStringLiteral("recibo.xml"),
                                      grupoRecibo(outra, QStringLiteral("141260000000001"), true)
                                          + grupoRecibo(outra, QStringLiteral("141260000000002"), true));
    // When no group has the key, the call fails with two identical XR01 alerts and produces no
    // output.
    EXPECT_FALSE(gerador.GerarXML());
    EXPECT_EQ(alertas(), QStringList(2, QStringLiteral("XR01|PROTOCOLO/NFe|Numero do protocolo|Nenhum valor informado")));
    EXPECT_TRUE(gerador.Gerador().ArquivoFormatoXML.isEmpty());
}

TEST_F(ProcNFe, AlertasDosArquivos)
{
    const QString xr04 = QStringLiteral("XR04|NFE|NFE|Arquivo não encontrado");
    const QString xr01 = QStringLiteral("XR01|ID/NFE|Numero da chave da NFe|Nenhum valor informado");
    // A missing NF-e file with no other source gives three alerts: file, key and reply.
    proc.PathNFe = pasta.filePath(QStringLiteral("ausente.xml"));
    EXPECT_FALSE(gerador.GerarXML());
    EXPECT_EQ(alertas(), (QStringList{xr04, xr01, QStringLiteral("XR06|RECIBO/SITUAÇÃO|RECIBO/SITUAÇÃO|Arquivo não encontrado")}));

    // With nProt set, the reply alert disappears. The list holds only the last call's alerts, not
    // an accumulation.
    proc.nProt = NPROT;
    EXPECT_FALSE(gerador.GerarXML());
    EXPECT_EQ(alertas(), (QStringList{xr04, xr01}));

    // Cleared so the NF-e is read again from the new path.
    proc.XML_NFe.clear();
    proc.XML_prot.clear();
    proc.PathNFe = arquivoNFe();
    // A missing receipt file is reported under the PROTOCOLO tag.
    proc.PathRetConsReciNFe = pasta.filePath(QStringLiteral("sem-recibo.xml"));
    EXPECT_FALSE(gerador.GerarXML());
    EXPECT_EQ(alertas(), QStringList{QStringLiteral("XR06|PROTOCOLO|PROTOCOLO|Arquivo não encontrado")});

    proc.XML_NFe.clear();
    proc.XML_prot.clear();
    proc.PathRetConsReciNFe.clear();
    // A missing situation file is reported under the SITUAÇÃO tag.
    proc.PathRetConsSitNFe = pasta.filePath(QStringLiteral("sem-situacao.xml"));
    EXPECT_FALSE(gerador.GerarXML());
    EXPECT_EQ(alertas(), QStringList{QStringLiteral("XR06|SITUAÇÃO|SITUAÇÃO|Arquivo não encontrado")});
}

// ---- The generic holder ------------------------------------------------------------------------------

TEST_F(ProcNFe, TProcDFe)
{
    const QString atributo = QStringLiteral("xmlns=\"") + NS + u'"';
    TProcDFe dfe(QStringLiteral("4.00"), atributo, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
    dfe.XML_DFe = nfeAssinada().xml;
    dfe.XML_prot = protocolo();
    // TProcDFe writes the attribute text before versao, the reverse of TGeradorProcNFe's order.
    const QString esperado = QStringLiteral("<nfeProc ") + atributo + QStringLiteral(" versao=\"4.00\">")
                             + nfeAssinada().xml.mid(DECLARACAO.size()) + protocolo() + QStringLiteral("</nfeProc>");
    EXPECT_EQ(dfe.GerarXML(), esperado);

    TProcDFe copia(QStringLiteral("1.00"), QString(), QStringLiteral("x"), QStringLiteral("y"));
    // Assign copies the version, group tag and texts, so the copy's constructor values are
    // overwritten.
    copia.Assign(dfe);
    EXPECT_EQ(copia.Versao(), QStringLiteral("4.00"));
    EXPECT_EQ(copia.TagGrupo(), QStringLiteral("nfeProc"));
    EXPECT_EQ(copia.GerarXML(), esperado);

    // Fields: the protocol's digits only, "ID" before them always, the offset even at 2.00.
    TProcDFe campos(QStringLiteral("2.00"), atributo, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
    campos.PathDFe = arquivoNFe();
    // Non-digits are dropped, so "ID 1412-6000" becomes 14126000 and Id becomes "ID14126000". Here
    // tpAmb comes out as 1, and the offset is kept at 2.00.
    campos.nProt = QStringLiteral("ID 1412-6000");
    campos.verAplic = QStringLiteral("PR-v4");
    campos.dhRecbto = TDateTime::fromDateTime(QDate(2026, 1, 15), QTime(10, 31, 2));
    const QString porCampos = campos.GerarXML();
    EXPECT_TRUE(porCampos.contains(QStringLiteral("<protNFe versao=\"2.00\"><infProt Id=\"ID14126000\"><tpAmb>1</tpAmb>")))
        << porCampos.toStdString();
    EXPECT_TRUE(porCampos.contains(QStringLiteral("<chNFe>") + nfeAssinada().chave + QStringLiteral("</chNFe>")
                                   + QStringLiteral("<dhRecbto>2026-01-15T10:31:02-03:00</dhRecbto><nProt>14126000</nProt>")));
    // Fields mode builds the protocol without storing it in XML_prot.
    EXPECT_TRUE(campos.XML_prot.isEmpty());

    // Receipt reply: only the first protNFe counts; any failure gives no text.
    TProcDFe recibo(QStringLiteral("4.00"), atributo, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
    recibo.PathDFe = campos.PathDFe;
    recibo.PathRetConsReciDFe = arquivo(QStringLiteral("r1.xml"), QStringLiteral("<r>") + grupoRecibo(nfeAssinada().chave, NPROT, false)
                                                                      + QStringLiteral("</r>"));
    EXPECT_TRUE(recibo.GerarXML().contains(QStringLiteral("<infProt Id=\"ID") + NPROT + QStringLiteral("\">")));
    // The first protNFe carries a different key, so the result is empty even though the second
    // group matches.
    recibo.PathRetConsReciDFe = arquivo(QStringLiteral("r2.xml"), QStringLiteral("<r>")
                                                                      + grupoRecibo(QStringLiteral("4126"), NPROT, true)
                                                                      + grupoRecibo(nfeAssinada().chave, NPROT, true)
                                                                      + QStringLiteral("</r>"));
    EXPECT_TRUE(recibo.GerarXML().isEmpty());
    // An unclosed protNFe also yields empty text rather than an error.
    recibo.PathRetConsReciDFe = arquivo(QStringLiteral("r3.xml"), QStringLiteral("<r><protNFe>"));
    EXPECT_TRUE(recibo.GerarXML().isEmpty());

    // File and situation modes raise a general error.
    const auto mensagem = [](const TProcDFe& p) {
        try {
            (void)p.GerarXML();
        } catch (const EFisException&) {
            return QStringLiteral("erro do motor");
        } catch (const PlatformError& e) {
            return e.mensagem();
        }
        return QString();
    };
    TProcDFe falhas(QStringLiteral("4.00"), atributo, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
    falhas.PathDFe = pasta.filePath(QStringLiteral("ausente.xml"));
    EXPECT_EQ(mensagem(falhas), QStringLiteral("Arquivo não encontrado"));
    // An NFe with no key on infNFe fails with the key message, worded with "DFe".
    falhas.PathDFe = arquivo(QStringLiteral("semchave.xml"), QStringLiteral("<NFe xmlns=\"x\"><infNFe/></NFe>"));
    EXPECT_EQ(mensagem(falhas), QStringLiteral("Numero da chave da DFe:Nenhum valor informado"));
    falhas.PathDFe = campos.PathDFe;
    // With a valid NF-e but a missing situation file, the error is the file-not-found message.
    falhas.PathRetConsSitDFe = pasta.filePath(QStringLiteral("ausente-sit.xml"));
    EXPECT_EQ(mensagem(falhas), QStringLiteral("Arquivo não encontrado"));
}

} // namespace
