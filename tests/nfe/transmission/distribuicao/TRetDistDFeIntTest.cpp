// The distribution reply: the docZip texts against the gzip and base64 tools, a batch of the four
// documents a company receives read with their fields and names, the folders and names of every
// schema, the faults that fail a whole batch, names refused to reply text that is no key, and
// saving from a file.

#include "nfe/transmission/distribuicao/TRetDistDFeInt.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/model/codes/EFisException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "tests/support/DistribuicaoDFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestPki.h"

namespace {

// Builds a TDateTime from calendar fields, with the time fields defaulting to zero. For example,
// data(2026, 1, 12, 8, 0) is 08:00:00 on 12 January 2026.
TDateTime data(int a, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return TDateTime::fromDateTime(QDate(a, m, d), QTime(h, min, s));
}

QList<TDocZipTeste> loteDeQuatro()
{
    // The NSUs run from 101 to 104, and each entry pairs a schema file name with its encoded
    // document. This order is the order the reader's docZip collection is indexed in: 0 is resNFe,
    // 1 is procNFe, 2 is resEvento and 3 is procEventoNFe.
    return {{"101", "resNFe_v1.01.xsd", DocZipTeste(ResNFeTeste())},
            {"102", "procNFe_v4.00.xsd", DocZipTeste(ProcNFeTeste().xml)},
            {"103", "resEvento_v1.01.xsd", DocZipTeste(ResEventoTeste())},
            {"104", "procEventoNFe_v1.00.xsd", DocZipTeste(ProcEventoNFeTeste())}};
}

QString respostaDeQuatro()
{
    // The reply has cStat 138, ultNSU 104 and maxNSU 250 around the four-document batch.
    // LoteComOsQuatroDocumentos compares ret.XML with a second call, so building it twice must
    // give the same text.
    return RetDistDFeIntTeste(138, QStringLiteral("Documento(s) localizado(s)"), QStringLiteral("000000000000104"),
                              QStringLiteral("000000000000250"), loteDeQuatro());
}

// Each test gets a fresh FisNFeTeste and a reader bound to its NFe component with the "NFe"
// literal.
class LeituraDistribuicao : public ::testing::Test
{
protected:
    // Google Test runs this once for the whole suite, before any test's fixture is constructed.
    static void SetUpTestSuite()
    {
        RegistrarConversoresEventoNFe();
        // Signed once, before any test sets the clock (their engine resets it when done).
        (void)ProcNFeTeste();
        (void)ProcEventoNFeTeste();
    }

    // Loads the reply text into the reader and parses it. The reader keeps its fields and MsgErro
    // afterwards, so the tests inspect ret directly.
    bool ler(const QString& xml)
    {
        ret.XmlRetorno = xml;
        return ret.LerXml();
    }
    // The download folder of the test setup. Expected file names are built by plain concatenation
    // onto it.
    [[nodiscard]] QString docs() const { return teste.pastaDocs(); }

    // Must stay declared before ret. Members are initialised in declaration order, and ret's
    // initialiser calls teste.nfe().
    FisNFeTeste teste;
    TRetDistDFeInt ret{teste.nfe(), QStringLiteral("NFe")};
};

// ---- The fixtures -----------------------------------------------------------------------------

TEST(DocZip, ConfereComAsFerramentasGzipEBase64)
{
    const QByteArray documento = ResNFeTeste();
    // Decoding base64 and then gunzipping gives back the original bytes. This shows DocZipTeste
    // compresses with gzip first and base64-encodes second.
    const ToolResult base64 = runTool(QStringLiteral("base64"), {QStringLiteral("-d")}, DocZipTeste(documento).toLatin1());
    ASSERT_TRUE(base64.ok()) << base64.errors.constData();
    const ToolResult gzip = runTool(QStringLiteral("gzip"), {QStringLiteral("-d"), QStringLiteral("-c")}, base64.output);
    ASSERT_TRUE(gzip.ok()) << gzip.errors.constData();
    EXPECT_EQ(gzip.output, documento);

    // And the reader takes what the tools make, line breaks of base64 included.
    const ToolResult compactado = runTool(QStringLiteral("gzip"), {QStringLiteral("-c")}, documento);
    // base64 run without options wraps long output over several lines. The next assertion makes
    // sure the decode check below really covers wrapped input.
    const ToolResult codificado = runTool(QStringLiteral("base64"), {}, compactado.output);
    ASSERT_TRUE(codificado.output.contains('\n'));
    EXPECT_EQ(TRetDistDFeInt::DecodificarDocZip(QString::fromLatin1(codificado.output)), documento);
}

TEST(DocZip, RespostaEDocumentosValidosNosEsquemas)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // Each case pairs an XML with the schema it must pass. Both the 138 reply with four docZips
    // and the 137 reply with none go through retDistDFeInt_v1.01.xsd.
    const struct
    {
        QByteArray xml;
        QString esquema;
    } casos[] = {{respostaDeQuatro().toUtf8(), QStringLiteral("retDistDFeInt_v1.01.xsd")},
                 {RetDistDFeIntTeste(137, QStringLiteral("Nenhum documento localizado"), QStringLiteral("000000000000104"),
                                     QStringLiteral("000000000000104"))
                      .toUtf8(),
                  QStringLiteral("retDistDFeInt_v1.01.xsd")},
                 {ResNFeTeste(), QStringLiteral("resNFe_v1.01.xsd")},
                 {ResEventoTeste(), QStringLiteral("resEvento_v1.01.xsd")},
                 {ProcNFeTeste().xml, QStringLiteral("procNFe_v4.00.xsd")},
                 {ProcEventoNFeTeste(), QStringLiteral("procEventoNFe_v1.00.xsd")}};
    for (const auto& c : casos) {
        const TResultadoEsquema r = ValidarEsquemaNFe(c.xml, c.esquema);
        // On failure, prints the schema's messages one per line.
        EXPECT_TRUE(r.Valido) << c.esquema.toStdString() << ": " << r.Mensagens.join(u'\n').toStdString();
    }
}

// ---- A batch of four --------------------------------------------------------------------------

TEST_F(LeituraDistribuicao, LoteComOsQuatroDocumentos)
{
    // Prints MsgErro when the read fails, so the cause shows in the test output.
    ASSERT_TRUE(ler(respostaDeQuatro())) << ret.MsgErro().toStdString();
    EXPECT_TRUE(ret.MsgErro().isEmpty());
    EXPECT_EQ(ret.versao, QStringLiteral("1.01"));
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.verAplic, QStringLiteral("1.7.6"));
    EXPECT_EQ(ret.cStat, 138);
    EXPECT_EQ(ret.xMotivo, QStringLiteral("Documento(s) localizado(s)"));
    EXPECT_EQ(ret.dhResp, data(2026, 3, 10, 10, 15, 30));
    EXPECT_EQ(ret.ultNSU, QStringLiteral("000000000000104"));
    EXPECT_EQ(ret.maxNSU, QStringLiteral("000000000000250"));
    // XML keeps the whole reply as UTF-8 bytes.
    EXPECT_EQ(ret.XML, respostaDeQuatro().toUtf8());
    ASSERT_EQ(ret.docZip.Count(), 4);

    // A resNFe summary: every field comes straight from the summary document's elements.
    const TdocZipCollectionItem& resumo = ret.docZip[0];
    EXPECT_EQ(resumo.NSU, QStringLiteral("000000000000101"));
    EXPECT_EQ(resumo.schema, TSchemaDFe::schresNFe);
    EXPECT_EQ(resumo.InfZip, DocZipTeste(ResNFeTeste()));
    EXPECT_EQ(resumo.XML.toUtf8(), ResNFeTeste());
    EXPECT_EQ(resumo.resDFe.chDFe, ChaveResumoTeste());
    EXPECT_EQ(resumo.resDFe.CNPJCPF, QString::fromLatin1(CNPJFornecedorResumoTeste));
    EXPECT_EQ(resumo.resDFe.xNome, QStringLiteral("DISTRIBUIDORA EXEMPLO S.A."));
    EXPECT_EQ(resumo.resDFe.IE, QStringLiteral("9012345678"));
    EXPECT_EQ(resumo.resDFe.dhEmi, data(2026, 1, 12, 8, 0));
    EXPECT_EQ(resumo.resDFe.tpNF, TTipoNFe::tnSaida);
    EXPECT_EQ(resumo.resDFe.vNF, Currency::fromScaled(123456, 2));
    EXPECT_EQ(resumo.resDFe.digVal, QStringLiteral("q9b1nR2Ztg0jFpOZkQHvXk6Zlhs="));
    EXPECT_EQ(resumo.resDFe.dhRecbto, data(2026, 1, 12, 8, 1, 10));
    EXPECT_EQ(resumo.resDFe.nProt, QStringLiteral("141260000054321"));
    EXPECT_EQ(resumo.resDFe.cSitDFe, TSituacaoDFe::snAutorizado);
    // The summary's file name is its 44-digit key followed by "-resNFe.xml".
    EXPECT_EQ(resumo.NomeArq, docs() + ChaveResumoTeste() + QStringLiteral("-resNFe.xml"));

    // For a procNFe the summary fields are taken from inside the full NF-e and its protocol. They
    // are therefore checked against what ProcNFeTeste reports, with some fields checked only as
    // non-empty.
    const TdocZipCollectionItem& nfe = ret.docZip[1];
    const TProcNFeTeste& proc = ProcNFeTeste();
    EXPECT_EQ(nfe.schema, TSchemaDFe::schprocNFe);
    EXPECT_EQ(nfe.XML.toUtf8(), proc.xml);
    EXPECT_EQ(nfe.resDFe.chDFe, proc.chave);
    EXPECT_EQ(nfe.resDFe.CNPJCPF, QString::fromLatin1(TestPki::CNPJ));
    EXPECT_FALSE(nfe.resDFe.xNome.isEmpty());
    EXPECT_FALSE(nfe.resDFe.IE.isEmpty());
    EXPECT_EQ(nfe.resDFe.dhEmi, proc.dhEmi);
    EXPECT_EQ(nfe.resDFe.tpNF, TTipoNFe::tnSaida);
    EXPECT_GT(nfe.resDFe.vNF, Currency(0));
    EXPECT_FALSE(nfe.resDFe.digVal.isEmpty());
    // dhRecbto and nProt come from the protocol attached to the NF-e.
    EXPECT_EQ(nfe.resDFe.dhRecbto, data(2026, 1, 15, 10, 31, 2));
    EXPECT_EQ(nfe.resDFe.nProt, QStringLiteral("141260000012345"));
    EXPECT_EQ(nfe.NomeArq, docs() + proc.chave + QStringLiteral("-nfe.xml"));

    const TdocZipCollectionItem& resEvento = ret.docZip[2];
    EXPECT_EQ(resEvento.schema, TSchemaDFe::schresEvento);
    EXPECT_EQ(resEvento.resEvento.cOrgao, 41);
    EXPECT_EQ(resEvento.resEvento.CNPJCPF, QString::fromLatin1(CNPJFornecedorResumoTeste));
    EXPECT_EQ(resEvento.resEvento.chDFe, ChaveResumoTeste());
    EXPECT_EQ(resEvento.resEvento.dhEvento, data(2026, 1, 13, 14, 20));
    EXPECT_EQ(resEvento.resEvento.tpEvento, TFisTipoEvento::teCancelamento);
    EXPECT_EQ(resEvento.resEvento.nSeqEvento, 1);
    EXPECT_EQ(resEvento.resEvento.xEvento, QStringLiteral("Cancelamento"));
    EXPECT_EQ(resEvento.resEvento.dhRecbto, data(2026, 1, 13, 14, 20, 5));
    EXPECT_EQ(resEvento.resEvento.nProt, QStringLiteral("141260000054399"));
    // The event name is the event code 110111 (here a cancellation), then the key, then the
    // sequence as two digits ("01"), then "-resEventoNFe.xml".
    EXPECT_EQ(resEvento.NomeArq,
              docs() + QStringLiteral("110111") + ChaveResumoTeste() + QStringLiteral("01-resEventoNFe.xml"));

    const TdocZipCollectionItem& evento = ret.docZip[3];
    // procEvento carries both the signed event and the authority's answer (RetinfEvento), and both
    // are checked.
    const TprocEvento& p = evento.procEvento;
    EXPECT_EQ(evento.schema, TSchemaDFe::schprocEventoNFe);
    EXPECT_EQ(evento.XML.toUtf8(), ProcEventoNFeTeste());
    EXPECT_EQ(p.Id, IdProcEventoNFeTeste());
    EXPECT_EQ(p.cOrgao, 41);
    EXPECT_EQ(p.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(p.CNPJ, QString::fromLatin1(TestPki::CNPJ));
    EXPECT_EQ(p.chDFe, proc.chave);
    EXPECT_EQ(p.dhEvento, data(2026, 1, 20, 9, 0));
    EXPECT_EQ(p.tpEvento, TFisTipoEvento::teCCe);
    EXPECT_EQ(p.nSeqEvento, 1);
    EXPECT_EQ(p.verEvento, QStringLiteral("1.00"));
    EXPECT_EQ(p.detEvento.versao, QStringLiteral("1.00"));
    EXPECT_EQ(p.detEvento.descEvento, QStringLiteral("Carta de Correcao"));
    EXPECT_EQ(p.detEvento.xCorrecao, QStringLiteral("Peso liquido correto: 12,500 kg."));
    EXPECT_EQ(p.RetinfEvento.Id, QStringLiteral("ID141260000012399"));
    EXPECT_EQ(p.RetinfEvento.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(p.RetinfEvento.verAplic, QStringLiteral("PR-v1.0"));
    EXPECT_EQ(p.RetinfEvento.cOrgao, 41);
    EXPECT_EQ(p.RetinfEvento.cStat, 135);
    EXPECT_EQ(p.RetinfEvento.xMotivo, QStringLiteral("Evento registrado e vinculado a NF-e"));
    EXPECT_EQ(p.RetinfEvento.chDFe, proc.chave);
    EXPECT_EQ(p.RetinfEvento.tpEvento, TFisTipoEvento::teCCe);
    EXPECT_EQ(p.RetinfEvento.xEvento, QStringLiteral("Carta de Correcao registrada"));
    EXPECT_EQ(p.RetinfEvento.nSeqEvento, 1);
    EXPECT_EQ(p.RetinfEvento.CNPJDest, QString::fromLatin1(CNPJFornecedorResumoTeste));
    EXPECT_EQ(p.RetinfEvento.emailDest, QStringLiteral("compras@exemplo.com.br"));
    EXPECT_EQ(p.RetinfEvento.dhRegEvento, data(2026, 1, 20, 9, 0, 4));
    EXPECT_EQ(p.RetinfEvento.nProt, QStringLiteral("141260000012399"));
    // Built as for the summary event, but with code 110110 for the CCe and the suffix
    // "-procEventoNFe.xml".
    EXPECT_EQ(evento.NomeArq,
              docs() + QStringLiteral("110110") + proc.chave + QStringLiteral("01-procEventoNFe.xml"));
}

TEST_F(LeituraDistribuicao, DeclaracaoPostaSoQuandoFalta)
{
    QByteArray semDeclaracao = ResNFeTeste();
    semDeclaracao.remove(0, semDeclaracao.indexOf('>') + 1);
    ASSERT_TRUE(ler(RetDistDFeIntTeste(138, QStringLiteral("ok"), QStringLiteral("1"), QStringLiteral("1"),
                                       {{"1", "resNFe_v1.01.xsd", DocZipTeste(semDeclaracao)}})));
    EXPECT_EQ(ret.docZip[0].XML.toUtf8(), ResNFeTeste());
}

// Maps the cStat of the NF-e's protocol to the situation the reader reports in cSitDFe.
struct CasoSituacao
{
    int cStat;
    TSituacaoDFe situacao;
};

class SituacaoDoProcNFe : public LeituraDistribuicao, public ::testing::WithParamInterface<CasoSituacao>
{
};

TEST_P(SituacaoDoProcNFe, SegueOProtocolo)
{
    const CasoSituacao& c = GetParam();
    // Each case wraps a procNFe whose protocol carries c.cStat, and nothing else changes.
    ASSERT_TRUE(ler(RetDistDFeIntTeste(138, QStringLiteral("ok"), QStringLiteral("5"), QStringLiteral("5"),
                                       {{"5", "procNFe_v4.00.xsd", DocZipTeste(ProcNFeTeste(c.cStat).xml)}})));
    EXPECT_EQ(ret.docZip[0].resDFe.cSitDFe, c.situacao);
}

// Test names take the cStat, so a failure reads, for example,
// Protocolos/SituacaoDoProcNFe.SegueOProtocolo/101.
INSTANTIATE_TEST_SUITE_P(Protocolos, SituacaoDoProcNFe,
                         ::testing::Values(CasoSituacao{100, TSituacaoDFe::snAutorizado},
                                           CasoSituacao{101, TSituacaoDFe::snCancelado},
                                           CasoSituacao{110, TSituacaoDFe::snDenegado},
                                           CasoSituacao{132, TSituacaoDFe::snEncerrado}),
                         [](const auto& i) { return std::to_string(i.param.cStat); });

TEST_F(LeituraDistribuicao, Resposta137SemLote)
{
    // A 137 reply has no docZip at all. The read still succeeds and keeps both NSUs, with an empty
    // collection.
    ASSERT_TRUE(ler(RetDistDFeIntTeste(137, QStringLiteral("Nenhum documento localizado"), QStringLiteral("000000000000104"),
                                       QStringLiteral("000000000000110"))));
    EXPECT_EQ(ret.cStat, 137);
    EXPECT_EQ(ret.docZip.Count(), 0);
    EXPECT_EQ(ret.ultNSU, QStringLiteral("000000000000104"));
    EXPECT_EQ(ret.maxNSU, QStringLiteral("000000000000110"));
}

TEST_F(LeituraDistribuicao, RespostaVaziaOuQueNaoEhXml)
{
    // Both inputs fail: the empty reply and the truncated one. MsgErro is checked after the second
    // read.
    EXPECT_FALSE(ler(QString()));
    EXPECT_FALSE(ler(QStringLiteral("<retDistDFeInt><cStat>138")));
    EXPECT_FALSE(ret.MsgErro().isEmpty());
}

// ---- Faults that fail the whole batch ------------------------------------------------------------

class FalhaNoLote : public LeituraDistribuicao, public ::testing::WithParamInterface<TDocZipDanificadoTeste>
{
};

TEST_P(FalhaNoLote, LoteInteiroRecusado)
{
    const TDocZipDanificadoTeste& c = GetParam();
    // The damaged entry sits in the middle (NSU 202), with valid documents before and after it.
    const QList<TDocZipTeste> lote{{"201", "resNFe_v1.01.xsd", DocZipTeste(ResNFeTeste())},
                                   {"202", c.schema, c.conteudo()},
                                   {"203", "resEvento_v1.01.xsd", DocZipTeste(ResEventoTeste())}};
    // Fails even though cStat 138 was read, because one broken docZip refuses the whole batch.
    EXPECT_FALSE(ler(RetDistDFeIntTeste(138, QStringLiteral("ok"), QStringLiteral("203"), QStringLiteral("203"), lote)));
    // MsgErro must match the case's cause word for word.
    EXPECT_EQ(ret.MsgErro(), c.causa);
    // What was read before the failure stays; nothing after it.
    EXPECT_EQ(ret.docZip.Count(), 2);
    EXPECT_EQ(ret.cStat, 138);
    // No .xml file is written anywhere under the test root. A refused batch saves none of its
    // documents, not even those read before the fault.
    EXPECT_EQ(ArquivosSob(teste.raiz().path()).filter(QStringLiteral(".xml")), QStringList());
}

// Short NSUs come back as fifteen digits with leading zeros (101 becomes 000000000000101). The
// damaged cases are therefore built with the padded form of 202, which their causes name.
INSTANTIATE_TEST_SUITE_P(Falhas, FalhaNoLote, ::testing::ValuesIn(DocZipsDanificadosTeste(QStringLiteral("000000000000202"))),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- Names only from keys ---------------------------------------------------------------------

TEST_F(LeituraDistribuicao, TextoQueNaoEhChaveNaoViraNome)
{
    QByteArray proc = ProcNFeTeste().xml;
    const QString idOriginal = QStringLiteral("Id=\"NFe") + ProcNFeTeste().chave + u'"';
    // 44 characters that climb out of the download folder.
    proc.replace(idOriginal.toUtf8(), "Id=\"NFe../../../../../../../../../../../../../../ab\"");
    QByteArray resumo = ResNFeTeste();
    // The replacement has 43 digits, one short of a 44-character key, so the summary must get no
    // file name either.
    resumo.replace(ChaveResumoTeste().toUtf8(), "4126011234567800019555001000004321112345678");

    // Writes the reply into its own temporary folder. LerXMLFromFile both reads and saves, so this
    // folder must end up holding only the input.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("dist-dfe.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RetDistDFeIntTeste(138, QStringLiteral("ok"), QStringLiteral("2"), QStringLiteral("2"),
                               {{"1", "procNFe_v4.00.xsd", DocZipTeste(proc)}, {"2", "resNFe_v1.01.xsd", DocZipTeste(resumo)}})
                .toUtf8());
    f.close();

    // The read succeeds despite the bad identifiers: the documents are parsed, and only naming
    // refuses them.
    ASSERT_TRUE(ret.LerXMLFromFile(arquivo, QStringLiteral("NFe"))) << ret.MsgErro().toStdString();
    ASSERT_EQ(ret.docZip.Count(), 2);
    // chDFe keeps the text exactly as read. The refusal therefore has to happen when the name is
    // generated.
    EXPECT_EQ(ret.docZip[0].resDFe.chDFe, QStringLiteral("../../../../../../../../../../../../../../ab"));
    for (int i = 0; i < 2; ++i) {
        // For both entries, generating a name gives nothing and NomeArq stays empty, while the XML
        // is still kept.
        EXPECT_TRUE(ret.GerarNomeArquivo(ret.docZip[i]).isEmpty());
        EXPECT_TRUE(ret.docZip[i].NomeArq.isEmpty());
        EXPECT_FALSE(ret.docZip[i].XML.isEmpty());
    }
    EXPECT_EQ(ArquivosSob(teste.raiz().path()).filter(QStringLiteral(".xml")), QStringList());
    // Nothing was written under the test root, and nothing except the input appeared next to the
    // input file.
    EXPECT_EQ(ArquivosSob(pasta.path()), QStringList{QStringLiteral("dist-dfe.xml")});
}

// ---- Saving from a file -----------------------------------------------------------------------

TEST_F(LeituraDistribuicao, LerXMLFromFileGravaOsDocumentosComNome)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // A resNFe under a schema without a file name: read, kept, not saved.
    QList<TDocZipTeste> lote = loteDeQuatro();
    // A resNFe body under the resCTe schema name. The schema comes from the docZip's schema
    // attribute, and resCTe has no file name (see the schema table below).
    lote.append({"105", "resCTe_v1.00.xsd", DocZipTeste(ResNFeTeste())});
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("dist-dfe.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The trailing CRLF must not break the read, because CarregarArquivo strips the final line
    // break.
    f.write(RetDistDFeIntTeste(138, QStringLiteral("ok"), QStringLiteral("105"), QStringLiteral("105"), lote).toUtf8()
            + "\r\n");
    f.close();

    ASSERT_TRUE(ret.LerXMLFromFile(arquivo, QStringLiteral("NFe"))) << ret.MsgErro().toStdString();
    // All five are read, but only four have names and get saved.
    ASSERT_EQ(ret.docZip.Count(), 5);
    EXPECT_FALSE(ret.docZip[4].XML.isEmpty());
    EXPECT_TRUE(ret.docZip[4].NomeArq.isEmpty());

    const QString chave = ProcNFeTeste().chave;
    const QString evento = QStringLiteral("110110") + chave + QStringLiteral("01-procEventoNFe.xml");
    const QString resEvento = QStringLiteral("110111") + ChaveResumoTeste() + QStringLiteral("01-resEventoNFe.xml");
    const QString resNFe = ChaveResumoTeste() + QStringLiteral("-resNFe.xml");
    const QString nfe = chave + QStringLiteral("-nfe.xml");
    QStringList esperados{evento, resEvento, resNFe, nfe};
    // Sorted before comparison, so the expectation is in name order rather than batch order.
    esperados.sort();
    EXPECT_EQ(ArquivosSob(docs()), esperados);

    // Each saved file is checked against its schema. The two processed documents also name their
    // signed element: infNFe for the NF-e and infEvento for the event.
    ConferirDocumentoSalvo(docs() + resNFe, QStringLiteral("resNFe_v1.01.xsd"), {}, teste.nfe().SSL());
    ConferirDocumentoSalvo(docs() + resEvento, QStringLiteral("resEvento_v1.01.xsd"), {}, teste.nfe().SSL());
    ConferirDocumentoSalvo(docs() + nfe, QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("infNFe"), teste.nfe().SSL());
    ConferirDocumentoSalvo(docs() + evento, QStringLiteral("procEventoNFe_v1.00.xsd"), QStringLiteral("infEvento"),
                           teste.nfe().SSL());

    // The saved NF-e loads back through the collection as the same document.
    teste.notas().Clear();
    ASSERT_TRUE(teste.notas().LoadFromFile(docs() + nfe));
    ASSERT_EQ(teste.notas().Count(), 1);
    EXPECT_EQ(teste.notas()[0].NumID(), chave);
    EXPECT_EQ(teste.notas()[0].NFe().procNFe.nProt, QStringLiteral("141260000012345"));
}

TEST_F(LeituraDistribuicao, LerXMLFromFileNaoGravaLoteRecusadoNemSemSalvar)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("dist-dfe.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QList<TDocZipTeste> lote = loteDeQuatro();
    // '*' is not a base64 character, so NSU 105 cannot be decoded.
    lote.append({"105", "resNFe_v1.01.xsd", QStringLiteral("nao*base64")});
    f.write(RetDistDFeIntTeste(138, QStringLiteral("ok"), QStringLiteral("105"), QStringLiteral("105"), lote).toUtf8());
    f.close();
    EXPECT_FALSE(ret.LerXMLFromFile(arquivo, QStringLiteral("NFe")));
    // The message names the padded NSU of the faulty entry.
    EXPECT_EQ(ret.MsgErro(), QStringLiteral("docZip inválido no NSU 000000000000105"));
    // The four valid documents read before the fault are not saved either.
    EXPECT_EQ(ArquivosSob(docs()), QStringList());

    // With saving switched off, a valid reply reads fine, but nothing is written.
    teste.nfe().Configuracoes().Arquivos().setSalvar(false);
    // The same file is rewritten with the valid four-document reply. The same reader is reused
    // after its failed read.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(respostaDeQuatro().toUtf8());
    f.close();
    EXPECT_TRUE(ret.LerXMLFromFile(arquivo, QStringLiteral("NFe")));
    EXPECT_EQ(ArquivosSob(docs()), QStringList());
}

TEST_F(LeituraDistribuicao, CarregarArquivoTiraAUltimaQuebraOuRecusaAusente)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("r.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the final CRLF is stripped. The inner line break is kept.
    f.write("<a>\n</a>\r\n");
    f.close();
    ret.CarregarArquivo(arquivo);
    EXPECT_EQ(ret.XmlRetorno, QStringLiteral("<a>\n</a>"));

    const QString ausente = pasta.filePath(QStringLiteral("nada.xml"));
    try {
        ret.CarregarArquivo(ausente);
        // Reached only if no exception is thrown. An exception of any other type escapes and fails
        // the test.
        ADD_FAILURE() << "sem exceção";
    } catch (const EFisDFeException& e) {
        // The message quotes the full missing path.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo: ") + ausente + QStringLiteral(" não encontrado."));
    }
}

// ---- Folders and names of every schema ----------------------------------------------------------

struct CasoEsquema
{
    // The schema a docZip declares, which picks both the folder and the name suffix.
    TSchemaDFe schema;
    QString pasta; // under the download folder; "-" for none
    QString nome;
};

// Google Test uses this to print the parameter in failure messages. The cases without a name print
// as empty.
void PrintTo(const CasoEsquema& c, std::ostream* os)
{
    *os << c.nome.toStdString();
}

class PastaENomePorEsquema : public LeituraDistribuicao, public ::testing::WithParamInterface<CasoEsquema>
{
};

// Two different keys, so each expected name shows whether it came from resDFe or from the event
// records.
const QString CHAVE_DOC = QStringLiteral("41250311111111000111550010000000011000000011");
const QString CHAVE_EVENTO = QStringLiteral("41250422222222000122550010000000021000000022");

TEST_P(PastaENomePorEsquema, Tabela)
{
    const CasoEsquema& c = GetParam();
    TArquivosConf& arquivos = teste.nfe().Configuracoes().Arquivos();
    // With split by CNPJ, split by month and the literal switched on, the document folder becomes
    // CNPJ/yyyymm/Down. For example, CNPJ "11.111.111/0001-11" with dhEmi in March 2025 gives
    // 11111111000111/202503/Down; the mask is dropped.
    arquivos.setSepararPorCNPJ(true);
    arquivos.setSepararPorMes(true);
    arquivos.setAdicionarLiteral(true);

    // All three sub-records are filled, so each schema takes its fields from its own record only.
    TdocZipCollectionItem item;
    item.schema = c.schema;
    item.resDFe.chDFe = CHAVE_DOC;
    item.resDFe.CNPJCPF = QStringLiteral("11.111.111/0001-11");
    item.resDFe.xNome = QStringLiteral("Fornecedor");
    item.resDFe.IE = QStringLiteral("123");
    item.resDFe.dhEmi = data(2025, 3, 14, 10);
    item.resEvento.CNPJCPF = QStringLiteral("22222222000122");
    item.resEvento.chDFe = CHAVE_EVENTO;
    item.resEvento.dhEvento = data(2025, 4, 2, 9);
    // A cancellation with sequence 3 gives "110111" + CHAVE_EVENTO + "03" and the
    // Evento/Cancelamento folder dated April 2025.
    item.resEvento.tpEvento = TFisTipoEvento::teCancelamento;
    item.resEvento.nSeqEvento = 3;
    // The procEvento name is taken from this Id, "110110" + key + "02", while the CCe type and the
    // May date pick its folder.
    item.procEvento.Id = QStringLiteral("ID110110") + CHAVE_EVENTO + QStringLiteral("02");
    item.procEvento.CNPJ = QStringLiteral("33333333000133");
    item.procEvento.dhEvento = data(2025, 5, 6, 9);
    item.procEvento.tpEvento = TFisTipoEvento::teCCe;

    EXPECT_EQ(ret.GerarNomeArquivo(item), c.nome);
    const QString pasta = ret.GerarPathDistribuicao(item);
    // "-" marks schemas with no folder, for which GerarPathDistribuicao returns an empty string.
    if (c.pasta == u"-")
        EXPECT_EQ(pasta, QString());
    else {
        EXPECT_EQ(pasta, docs() + c.pasta);
        // The folder is created as soon as its path is generated.
        EXPECT_TRUE(QDir(pasta).exists());
    }
}

const QString DOWN = QStringLiteral("11111111000111/202503/Down");
const QString RES_EVENTO = QStringLiteral("22222222000122/202504/Evento/Cancelamento");
const QString PROC_EVENTO = QStringLiteral("33333333000133/202505/Evento/CCe");

// The resCTe, resMDFe, CTeSimp and all three BPe schemas get no folder and no name. CTe, CTe OS
// and GTVe share the "-cte.xml" suffix. Test names are the enum's integer values.
INSTANTIATE_TEST_SUITE_P(
    Esquemas, PastaENomePorEsquema,
    ::testing::Values(
        CasoEsquema{TSchemaDFe::schresNFe, DOWN, CHAVE_DOC + "-resNFe.xml"},
        CasoEsquema{TSchemaDFe::schresEvento, RES_EVENTO, "110111" + CHAVE_EVENTO + "03-resEventoNFe.xml"},
        CasoEsquema{TSchemaDFe::schprocNFe, DOWN, CHAVE_DOC + "-nfe.xml"},
        CasoEsquema{TSchemaDFe::schprocEventoNFe, PROC_EVENTO, "110110" + CHAVE_EVENTO + "02-procEventoNFe.xml"},
        CasoEsquema{TSchemaDFe::schresCTe, "-", ""},
        CasoEsquema{TSchemaDFe::schprocCTe, DOWN, CHAVE_DOC + "-cte.xml"},
        CasoEsquema{TSchemaDFe::schprocCTeOS, DOWN, CHAVE_DOC + "-cte.xml"},
        CasoEsquema{TSchemaDFe::schprocEventoCTe, PROC_EVENTO, "110110" + CHAVE_EVENTO + "02-procEventoCTe.xml"},
        CasoEsquema{TSchemaDFe::schresMDFe, "-", ""},
        CasoEsquema{TSchemaDFe::schprocMDFe, DOWN, CHAVE_DOC + "-mdfe.xml"},
        CasoEsquema{TSchemaDFe::schprocEventoMDFe, PROC_EVENTO, "110110" + CHAVE_EVENTO + "02-procEventoMDFe.xml"},
        CasoEsquema{TSchemaDFe::schresBPe, "-", ""},
        CasoEsquema{TSchemaDFe::schprocBPe, "-", ""},
        CasoEsquema{TSchemaDFe::schprocEventoBPe, "-", ""},
        CasoEsquema{TSchemaDFe::schprocGTVe, DOWN, CHAVE_DOC + "-cte.xml"},
        CasoEsquema{TSchemaDFe::schprocCTeSimp, "-", ""}),
    [](const auto& i) { return std::to_string(static_cast<int>(i.param.schema)); });

TEST(JuntarCaminho, UmaBarraSo)
{
    // Exactly one slash is used, whether or not the folder already ends with one.
    EXPECT_EQ(TRetDistDFeInt::JuntarCaminho(QStringLiteral("/a/b"), QStringLiteral("n.xml")), QStringLiteral("/a/b/n.xml"));
    EXPECT_EQ(TRetDistDFeInt::JuntarCaminho(QStringLiteral("/a/b/"), QStringLiteral("n.xml")), QStringLiteral("/a/b/n.xml"));
    // An empty folder gives the bare name.
    EXPECT_EQ(TRetDistDFeInt::JuntarCaminho(QString(), QStringLiteral("n.xml")), QStringLiteral("n.xml"));
    // An empty name gives an empty result, not the folder.
    EXPECT_EQ(TRetDistDFeInt::JuntarCaminho(QStringLiteral("/a/b"), QString()), QString());
}

// ---- The purchase entry's layout ----------------------------------------------------------------

TEST_F(LeituraDistribuicao, LayoutDaEntradaDeComprasParaDocumentoDeOutroMes)
{
    // The reply is built before the clock is fixed.
    const QString resposta = respostaDeQuatro();
    // The clock is set to March 2026, while the key's year and month are 2601. The folder must
    // follow the key, not today's date.
    ScopedClock relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    TArquivosConfNFe& arquivos = teste.nfe().Configuracoes().Arquivos();
    arquivos.setSepararPorCNPJ(true);
    arquivos.setSepararPorAno(true);
    arquivos.setSepararPorMes(true);
    // The emission layout takes CNPJ, year and month from the key itself.
    arquivos.setEmissaoPathNFe(true);
    ASSERT_TRUE(ler(resposta));
    const QString chave = ProcNFeTeste().chave;
    // base/<emitter CNPJ: key 7-20>/20<key 3-4>/<key 5-6>/<key>-nfe.xml
    EXPECT_EQ(ret.docZip[1].NomeArq, docs() + chave.mid(6, 14) + QStringLiteral("/20") + chave.mid(2, 2) + u'/'
                                         + chave.mid(4, 2) + u'/' + chave + QStringLiteral("-nfe.xml"));
    // The key's "2601" is what produces the /2026/01/ folders in the expected path.
    EXPECT_EQ(chave.mid(2, 4), QStringLiteral("2601"));
}

} // namespace
