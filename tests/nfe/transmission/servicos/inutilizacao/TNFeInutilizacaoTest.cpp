// Number voiding against the scripted tax authority over TLS: the checks before sending, the
// signed request (valid against its schema, verified by xmlsec1; kept in
// <build>/test-output/voiding), the answers 102, 563 and refusals, and the files they leave.

#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"

#include <QFile>

#include <gtest/gtest.h>

#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/TestPki.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;

// Key under which the scripted authority queues answers and records requests for voiding;
// responder and every pedidos() lookup here must use this same key.
const QString INUTILIZACAO = QStringLiteral("NfeInutilizacao");
// Trimmed, this is well over the 15-character minimum that ChecksBeforeSending enforces, so it
// never stops a request before sending.
const QString JUSTIFICATIVA = QStringLiteral("Numeracao pulada por falha do sistema");
// ID digits of the range 10 to 12 of series 1, model 55, SP, 2024, the test PKI's CNPJ.
const QString DIGITOS_ID = QStringLiteral("35241122233300018155001000000010000000012");

// Queues one answer for the next voiding request. The answer is built from that request's own
// message, so it follows whatever range and issuer were sent, and only cStat and xMotivo are
// chosen here. Each call queues one answer, so every inutilizar that reaches the authority needs
// its own responder first.
void responder(ServicoNFeTeste& t, int cStat, const QString& xMotivo = QStringLiteral("Inutilizacao de numero homologado"))
{
    t.sefaz().enfileirar(INUTILIZACAO, Resposta::gerada([cStat, xMotivo](const ScriptedSefaz::Pedido& p) {
        return RespostasDoPedidoTeste::RetInutNFe(QString::fromUtf8(p.mensagem), cStat, xMotivo).toUtf8();
    }));
}

// Year 2024, series 1 and the range 10 to 12 are fixed, which is why every request sent from here
// yields DIGITOS_ID; only the issuer, the justification and the model vary.
void inutilizar(ServicoNFeTeste& t, const QString& cnpj = QString::fromLatin1(TestPki::CNPJ),
                const QString& justificativa = JUSTIFICATIVA, int modelo = 55)
{
    t.nfe().WebServices().Inutiliza(cnpj, justificativa, 2024, modelo, 1, 10, 12);
}

// Returns the message of an EFisDFeException, or "(nenhuma)" when f returns normally. A case that
// should have been refused therefore fails its comparison with a readable value instead of
// passing. Exceptions of other types propagate.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFisDFeException& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(nenhuma)");
}

// A missing or unreadable file yields an empty string, so the comparison with XML_ProcInutNFe
// fails unless that is empty too.
QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(NFeInutilizacao, ChecksBeforeSending)
{
    ServicoNFeTeste t;
    // One service runs all five cases, and each must be refused with its exact message. "  Falha
    // sistemas  " trims to "Falha sistemas", which is 14 characters, one short of the minimum.
    // Both the CNPJ and the CPF cases show the document with its punctuation stripped, labelled
    // "CNPJ".
    const struct
    {
        const char* caso;
        QString cnpj;
        QString justificativa;
        int modelo;
        QString mensagem;
    } casos[] = {
        {"empty justification", u"11222333000181"_qs, u"   "_qs, 55,
         u"Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"_qs},
        {"14 characters with blanks", u"11222333000181"_qs, u"  Falha sistemas  "_qs, 55,
         u"A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres"_qs},
        {"invalid CNPJ", u"11.222.333/0001-00"_qs, JUSTIFICATIVA, 55, u"CNPJ: 11222333000100, inválido."_qs},
        {"invalid CPF", u"123.456.789-00"_qs, JUSTIFICATIVA, 55, u"CNPJ: 12345678900, inválido."_qs},
        {"model 57", u"11222333000181"_qs, JUSTIFICATIVA, 57, u"Modelo Inválido: 57"_qs},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(mensagemDe([&] { inutilizar(t, c.cnpj, c.justificativa, c.modelo); }), c.mensagem);
    }
    // The same service ran all five cases, so an empty request list shows that no refused case
    // reached the authority.
    EXPECT_TRUE(t.sefaz().pedidos().isEmpty());

    // 15 characters are enough, and kept trimmed.
    TNFeInutilizacao& s = t.nfe().WebServices().Inutilizacao();
    // "Erro no sistema" counts 5 + 1 + 2 + 1 + 7 = 15 characters, exactly the minimum.
    s.setJustificativa(u"  Erro no sistema  "_qs);
    EXPECT_EQ(s.Justificativa(), u"Erro no sistema"_qs);
}

TEST(NFeInutilizacao, VoidedRangeSignedSavedAndValid)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // A fresh service on each pass keeps the files and queued answers of the one-folder pass apart
    // from those of the per-CNPJ pass.
    for (const bool porCNPJ : {false, true}) {
        SCOPED_TRACE(porCNPJ ? "separated by CNPJ" : "one folder");
        ServicoNFeTeste t;
        // Saving must be on, or none of the request, answer and processed files checked below
        // would be written.
        t.conf().Geral().setSalvar(true);
        t.conf().Arquivos().setSepararPorCNPJ(porCNPJ);
        responder(t, 102);
        // The CNPJ is passed with punctuation, yet the expected ID holds only its digits, so the
        // document is normalized before the ID is built.
        inutilizar(t, u"11.222.333/0001-81"_qs);

        TNFeInutilizacao& s = t.nfe().WebServices().Inutilizacao();
        EXPECT_EQ(s.cStat, 102);
        EXPECT_EQ(s.ID, u"ID"_qs + DIGITOS_ID);
        EXPECT_EQ(s.Protocolo, u"135250000000077"_qs);
        EXPECT_EQ(s.cUF, 35);

        // last() takes the most recent voiding request, the one made in this pass.
        const ScriptedSefaz::Pedido p = t.sefaz().pedidos(INUTILIZACAO).last();
        EXPECT_EQ(p.secao, u"NFe_SP_H"_qs);
        EXPECT_EQ(p.acao, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4/nfeInutilizacaoNF");
        const QString pedido = QString::fromUtf8(p.mensagem);
        // The signature must follow infInut as its sibling inside inutNFe, not sit inside the
        // signed element.
        EXPECT_TRUE(pedido.contains(u"</infInut><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"_qs));
        const TResultadoEsquema r = ValidarEsquemaNFe(p.mensagem, u"inutNFe_v4.00.xsd"_qs);
        EXPECT_TRUE(r.Valido) << r.Mensagens.join(u'\n').toStdString();

        // Both names are the ID's digits without "ID", plus a suffix. On failure the file list is
        // printed to show what was written instead.
        EXPECT_TRUE(t.arquivos().contains(DIGITOS_ID + u"-ped-inu.xml"_qs)) << t.arquivos().join(u' ').toStdString();
        EXPECT_TRUE(t.arquivos().contains(DIGITOS_ID + u"-inu.xml"_qs));

        const QString pasta = s.PastaInutilizacao();
        // Only the per-CNPJ pass may put the certificate's CNPJ into the folder path.
        EXPECT_EQ(pasta.contains(QString::fromLatin1(TestPki::CNPJ)), porCNPJ) << pasta.toStdString();
        // The folder is followed directly by the digits, so PastaInutilizacao must end in a
        // separator.
        EXPECT_EQ(s.NomeArquivo, pasta + DIGITOS_ID + u"-procInutNFe.xml"_qs);
        const QString proc = lerArquivo(s.NomeArquivo);
        EXPECT_EQ(proc, s.XML_ProcInutNFe);
        const TResultadoEsquema rp = ValidarEsquemaNFe(proc.toUtf8(), u"procInutNFe_v4.00.xsd"_qs);
        EXPECT_TRUE(rp.Valido) << rp.Mensagens.join(u'\n').toStdString() << "\n" << proc.toStdString();

        // Each pass writes its copy under its own name, so the second pass does not overwrite the
        // first. xmlsec1 then checks the infInut signature in that copy.
        const QString copia = GravarSaidaTeste(u"voiding"_qs, porCNPJ ? u"procInutNFe-cnpj.xml"_qs : u"procInutNFe.xml"_qs,
                                               proc.toUtf8());
        EXPECT_TRUE(AssinaturaXmlsec1Valida(copia, QStringLiteral("infInut")));
    }
}

// One service takes both answers in turn, so the second part also shows what a refusal leaves
// behind after an earlier 563.
TEST(NFeInutilizacao, AlreadyVoidedAndRefusedRanges)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    t.conf().Geral().setSalvar(true);
    TNFeInutilizacao& s = t.nfe().WebServices().Inutilizacao();

    // 563: the processed voiding is saved, and the call still raises.
    responder(t, 563, u"Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa"_qs);
    EXPECT_EQ(mensagemDe([&] { inutilizar(t); }), u"Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa"_qs);
    EXPECT_EQ(s.cStat, 563);
    EXPECT_FALSE(s.XML_ProcInutNFe.isEmpty());
    EXPECT_TRUE(QFile::exists(s.NomeArquivo));
    // The file is removed so that anything found at s.NomeArquivo after the refused call was
    // written by that call. ASSERT ends the test if removal fails, because the later check would
    // then prove nothing.
    ASSERT_TRUE(QFile::remove(s.NomeArquivo));

    // Any other answer: raises, nothing processed.
    responder(t, 241, u"Rejeicao: Um numero da faixa ja foi utilizado"_qs);
    EXPECT_EQ(mensagemDe([&] { inutilizar(t); }), u"Rejeicao: Um numero da faixa ja foi utilizado"_qs);
    EXPECT_EQ(s.cStat, 241);
    // The 563 call left this filled, so a refused call clears the processed XML rather than
    // keeping the previous one.
    EXPECT_TRUE(s.XML_ProcInutNFe.isEmpty());
    EXPECT_FALSE(QFile::exists(s.NomeArquivo));
}

// With UF MT, the request goes to MT's section and must satisfy MT's own request schema, with a
// CPF as the issuer.
TEST(NFeInutilizacao, MatoGrossoIssuerByCPF)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    t.conf().WebServices().setUF(u"MT"_qs);
    responder(t, 102);
    inutilizar(t, QString::fromLatin1(TestPki::CPF));
    const ScriptedSefaz::Pedido p = t.sefaz().pedidos(INUTILIZACAO).last();
    EXPECT_EQ(p.secao, u"NFe_MT_H"_qs);
    // The ID starts with 51 for MT and 24 for 2024. Three zeros come before the CPF, keeping the
    // document part as wide as a CNPJ.
    EXPECT_TRUE(p.mensagem.contains("Id=\"ID5124000" + QByteArray(TestPki::CPF)));
    EXPECT_TRUE(p.mensagem.contains("<CPF>" + QByteArray(TestPki::CPF) + "</CPF>"));
    const TResultadoEsquema r = ValidarEsquemaNFe(p.mensagem, u"MT_inutNFe_v4.00.xsd"_qs);
    EXPECT_TRUE(r.Valido) << r.Mensagens.join(u'\n').toStdString();
}
