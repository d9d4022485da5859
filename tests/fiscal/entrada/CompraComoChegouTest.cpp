// A supplier's NF-e and what the authority says of it, in whatever order they reach the shop:
// a cancellation (summary or event) learnt by the DF-e distribution before the document, or
// after it, and the document imported by file or by its key. The purchase ends marked, never
// posted, its payables refused at settlement; deleting it and importing it again keeps the mark.

#include <atomic>
#include <future>

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include "core/compras/TTotalNotaCompras.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/pagar/TBaixaContaPagar.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TDistribuicaoEntradaNFe.h"
#include "fiscal/entrada/TFrmNfeEntrada.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "fiscal/entrada/TItensEntradaNFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/DistribuicaoDFeTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/TLojaFiscalTeste.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;
const QString SERVICO = QStringLiteral("NFeDistribuicaoDFe");

// The cancellation comes by the last NSU's query, or by "Baixar Nota pela Chave" (its summary,
// as the authority answers a key whose document it no longer hands out).
enum class TOrdem {
    ResumoAntesDoArquivo,
    EventoAntesDoArquivo,
    ArquivoAntesDoEvento,
    EventoAntesDaChave,
    ResumoPelaChaveAntesDoArquivo,
    ArquivoAntesDoResumoPelaChave
};
bool PelaChave(TOrdem o) { return o == TOrdem::ResumoPelaChaveAntesDoArquivo || o == TOrdem::ArquivoAntesDoResumoPelaChave; }
bool ArquivoPrimeiro(TOrdem o) { return o == TOrdem::ArquivoAntesDoEvento || o == TOrdem::ArquivoAntesDoResumoPelaChave; }

struct TCasoOrdem
{
    const char* nome;
    TOrdem ordem;
};
void PrintTo(const TCasoOrdem& c, std::ostream* os) { *os << c.nome; }

// Contas a Pagar's settlement, as a user pays one payable.
class CompraComoChegouBase : public TLojaFiscalTeste
{
protected:
    // Paid from the register on the payable's own date when that is later than today (the
    // invoice's instalments are dated by its emission): a payment never precedes its document.
    void pagar(int codigo)
    {
        Query data(dm.DBConexao, QStringLiteral("SELECT DATA FROM FIN_CTAPAGAR WHERE CODIGO = :C"));
        data.param(QStringLiteral("C")).setInteger(codigo);
        data.open();
        const QDate documento = data.eof() ? QDate() : data.field(0).asDateTime().date();
        data.close();
        const ScopedClock noDia(documento.isValid() && documento > relogio.now().date()
                                    ? QDateTime(documento, relogio.now().time())
                                    : relogio.now());
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(codigo));
        l.IniciarBaixa();
        l.ConfigurarDestino(0);
        // "Deseja baixar esta parcela?", then the drawer left below zero.
        for (int i = 0; i < 2; ++i)
            tela.answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << (tela.messages().isEmpty() ? std::string() : tela.messages().last().text.toStdString());
    }

};

// The shop with the DF-e distribution, the purchase 931 of two instalments and its cancellation.
class CompraComoChegouDFe : public CompraComoChegouBase
{
public:
    static void SetUpTestSuite()
    {
        RegistrarConversoresEventoNFe();
        (void)compra();
        (void)cancelamento();
        (void)semCobranca();
    }
    // An invoice of 100,00 with no instalments: its import tells the user to enter them.
    static const QByteArray& semCobranca()
    {
        static const QByteArray xml = [] {
            TCompraNFeTeste c;
            c.nNF = 932;
            return CompraNFeTeste(c);
        }();
        return xml;
    }
    static TCompraNFeTeste dados()
    {
        TCompraNFeTeste c;
        c.nNF = 931;
        c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("60.00")},
                        {QStringLiteral("002"), QStringLiteral("2026-05-01"), QStringLiteral("40.00")}};
        return c;
    }
    static const QByteArray& compra()
    {
        static const QByteArray xml = CompraNFeTeste(dados());
        return xml;
    }
    static QString chave() { return ChaveCompraTeste(dados()); }
    static const QByteArray& cancelamento()
    {
        static const QByteArray xml = ProcCancelamentoNFeTeste(chave(), QString::fromLatin1(TestPki::CNPJ_FORNECEDOR));
        return xml;
    }
    // The authority's summary of the purchase's key, situation 3 (cancelled).
    static QByteArray resumoCancelado()
    {
        return QString::fromUtf8(ResNFeTeste())
            .replace(ChaveResumoTeste(), chave())
            .replace(QString::fromLatin1(CNPJFornecedorResumoTeste), QString::fromLatin1(TestPki::CNPJ_FORNECEDOR))
            .replace(QStringLiteral("<cSitNFe>1</cSitNFe>"), QStringLiteral("<cSitNFe>3</cSitNFe>"))
            .toUtf8();
    }
    // The summary of the supplier's cancellation event of the purchase's key.
    static QByteArray resumoEvento()
    {
        return QString::fromUtf8(ResEventoTeste())
            .replace(ChaveResumoTeste(), chave())
            .replace(QString::fromLatin1(CNPJFornecedorResumoTeste), QString::fromLatin1(TestPki::CNPJ_FORNECEDOR))
            .toUtf8();
    }

protected:
    void SetUp() override
    {
        montarLoja();
        modulo().SetCertificados();
        (void)sefaz();
        TDistribuicaoEntradaNFe::ConfigurarDownload(modulo().FisNFe1());
        dist = std::make_unique<TDistribuicaoEntradaNFe>(dm.DBConexao, modulo().FisNFe1());
        dist->Log = [this](const QString& l) { log << l; };
        dist->Mensagem = [this](const QString& t, const QString&) { avisos << t; };
        dist->Confirmar = [](const QString&) { return true; };
        empresa.DefinirEmpresaAtiva(1);
    }
    void lote(const char* nsu, const QString& esquema, const QByteArray& documento)
    {
        const QString n = QString::fromLatin1(nsu);
        sefaz().enfileirar(SERVICO, Resposta::documento(RetDistDFeIntTeste(138, QStringLiteral("Documento(s) localizado(s)"),
                                                                           n, n, {{n, esquema, DocZipTeste(documento)}})
                                                            .toUtf8(),
                                                        "nfeDistDFeInteresseResult"));
    }
    // The cancellation the case brings, by the last NSU's query.
    void cancelar(TOrdem ordem, const char* nsu)
    {
        if (PelaChave(ordem)) {
            lote(nsu, QStringLiteral("resNFe_v1.01.xsd"), resumoCancelado());
            dist->DistrDFePorChave(chave());
            return;
        }
        if (ordem == TOrdem::ResumoAntesDoArquivo)
            lote(nsu, QStringLiteral("resNFe_v1.01.xsd"), resumoCancelado());
        else if (ordem == TOrdem::EventoAntesDaChave)
            lote(nsu, QStringLiteral("resEvento_v1.01.xsd"), resumoEvento());
        else
            lote(nsu, QStringLiteral("procEventoNFe_v1.00.xsd"), cancelamento());
        dist->DistrDFePorUltNSU();
    }
    // The document, by file or by its key; the purchase's code.
    int importar(TOrdem ordem)
    {
        if (ordem == TOrdem::EventoAntesDaChave) {
            lote("3", QStringLiteral("procNFe_v4.00.xsd"), compra());
            dist->DistrDFePorChave(chave());
            // Told marked, never "imported with success".
            EXPECT_EQ(avisos, QStringList{TImportacaoNFeEntrada::MensagemCanceladaAntes(QStringLiteral("931"), chave())});
        } else {
            TImportacaoNFeEntrada importacao(dm.DBConexao);
            const TResultadoImportacao r = importacao.ImportarXml(compra());
            EXPECT_TRUE(r.Importou) << r.Mensagem.toStdString();
        }
        return valorInteiro(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM COMPRAS WHERE CHAVE_NFE = :K"),
                            {{"K", chave()}});
    }
    // Marked, refused at posting and its payables refused at settlement.
    void conferirMarcada(int codigo)
    {
        ASSERT_GT(codigo, 0) << log.join(u'\n').toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA_FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", codigo}}),
                  QStringLiteral("SIM"));
        TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
        const TResultadoBaixa r = baixa.Confirmar(codigo);
        EXPECT_FALSE(r.Ok);
        ASSERT_FALSE(r.Avisos.isEmpty());
        EXPECT_EQ(r.Avisos.first().Texto, TBaixaEntradaNFe::MensagemCancelada(QStringLiteral("931"), chave(), false));
        EXPECT_EQ(valor(QStringLiteral("SELECT ATUALIZADO FROM COMPRAS WHERE CODIGO = :C"), {{"C", codigo}}),
                  QStringLiteral("NAO"));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :C"), {{"C", codigo}}), 0);

        QList<int> parcelas;
        Query q(dm.DBConexao, QStringLiteral("SELECT CODIGO, CANCELADA_FORNECEDOR, DOCUMENTO FROM FIN_CTAPAGAR WHERE "
                                             "IDCOMPRA = :C ORDER BY CODIGO"));
        q.param(QStringLiteral("C")).setInteger(codigo);
        for (q.open(); !q.eof(); q.next()) {
            parcelas << q.field(0).asInteger();
            EXPECT_EQ(q.field(1).asString(), QStringLiteral("SIM")) << q.field(2).asString().toStdString();
        }
        q.close();
        ASSERT_EQ(parcelas.size(), 2);
        // Contas a Pagar's settlement tells why, and nothing is paid.
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(parcelas.first()));
        l.IniciarBaixa();
        l.ConfigurarDestino(0);
        tela.clear();
        tela.answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        EXPECT_FALSE(l.Baixar(foco));
        ASSERT_FALSE(tela.messages().isEmpty());
        // The message box names the user first.
        EXPECT_TRUE(tela.messages().last().text.endsWith(
            TBaixaContaPagar::MensagemCanceladaFornecedor(QStringLiteral("001"), QStringLiteral("931"))))
            << tela.messages().last().text.toStdString();
        // The database refuses it too, whoever writes it.
        EXPECT_ANY_THROW(executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'SIM', VALOR_PAGO = VALOR WHERE "
                                                 "CODIGO = :C"),
                                  {{"C", parcelas.last()}}));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND QUITADO = 'SIM'"),
                               {{"C", codigo}}),
                  0);
    }

    std::unique_ptr<TDistribuicaoEntradaNFe> dist;
    QStringList log;
    QStringList avisos;
};

class CompraComoChegou : public CompraComoChegouDFe, public testing::WithParamInterface<TCasoOrdem>
{
};

TEST_P(CompraComoChegou, MarcadaEmQualquerOrdem)
{
    const TOrdem ordem = GetParam().ordem;
    int codigo = 0;
    if (ArquivoPrimeiro(ordem)) {
        codigo = importar(ordem);
        cancelar(ordem, "2");
        EXPECT_EQ(avisos, QStringList{TBaixaEntradaNFe::MensagemCancelada(QStringLiteral("931"), chave(), false)});
    } else {
        cancelar(ordem, "2");
        // Learnt with no purchase yet: kept and logged; the import tells the user. Asked for by
        // its key, the user is told now.
        const QStringList esperados = PelaChave(ordem)
                                          ? QStringList{TDistribuicaoEntradaNFe::MensagemChaveSemCompra(chave(), false)}
                                          : QStringList{};
        EXPECT_EQ(avisos, esperados) << avisos.join(u'|').toStdString();
        EXPECT_TRUE(log.contains(TDistribuicaoEntradaNFe::MensagemChaveSemCompra(chave(), false)))
            << log.join(u'\n').toStdString();
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM NFE_ENTRADA_SITUACAO WHERE EMPRESA = 1 AND "
                                              "CHAVE_NFE = :K"),
                               {{"K", chave()}}),
                  1);
        avisos.clear();
        codigo = importar(ordem);
    }
    conferirMarcada(codigo);

    // "Excluir" removes the purchase and its payables, never what is known of its key: the next
    // import is marked again.
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const TResultadoBaixa excluida = baixa.Excluir(codigo, 1);
    ASSERT_TRUE(excluida.Ok) << (excluida.Avisos.isEmpty() ? std::string() : excluida.Avisos.first().Texto.toStdString());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS WHERE CHAVE_NFE = :K"), {{"K", chave()}}), 0);
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao outra = importacao.ImportarXml(compra());
    ASSERT_TRUE(outra.Importou) << outra.Mensagem.toStdString();
    EXPECT_TRUE(outra.Cancelada);
    EXPECT_EQ(outra.Aviso, TImportacaoNFeEntrada::MensagemCanceladaAntes(QStringLiteral("931"), chave()));
    conferirMarcada(outra.CODIGO);
}

INSTANTIATE_TEST_SUITE_P(Ordens, CompraComoChegou,
                         testing::Values(TCasoOrdem{"ResumoAntesDoArquivo", TOrdem::ResumoAntesDoArquivo},
                                         TCasoOrdem{"EventoAntesDoArquivo", TOrdem::EventoAntesDoArquivo},
                                         TCasoOrdem{"ArquivoAntesDoEvento", TOrdem::ArquivoAntesDoEvento},
                                         TCasoOrdem{"EventoAntesDaChave", TOrdem::EventoAntesDaChave},
                                         TCasoOrdem{"ResumoPelaChaveAntesDoArquivo", TOrdem::ResumoPelaChaveAntesDoArquivo},
                                         TCasoOrdem{"ArquivoAntesDoResumoPelaChave", TOrdem::ArquivoAntesDoResumoPelaChave}),
                         [](const testing::TestParamInfo<TCasoOrdem>& i) { return std::string(i.param.nome); });

// The shop paid the supplier of a cancelled NF-e all the same: the refusals name the purchase
// window's key that keeps the payables, and pressing it (after a yes) makes them payable while
// the purchase stays cancelled and never posted. A "no" changes nothing; pressed again, there is
// nothing left to keep; the same cancellation learnt again does not take them back.
class CompraComoChegouMantida : public CompraComoChegou
{
};

TEST_F(CompraComoChegouMantida, ParcelasPagasAoFornecedorMantidas)
{
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    const int codigo = importar(TOrdem::ArquivoAntesDoEvento);
    // A purchase its supplier has not cancelled has nothing to keep: the key is off.
    {
        QPointer<TFrmNfeEntrada> antes = CriarFormulario<TFrmNfeEntrada>();
        ASSERT_TRUE(antes);
        antes->show();
        antes->CarregarCompra(codigo);
        EXPECT_FALSE(antes->btnManterParcelas->isEnabled());
        delete antes;
    }
    cancelar(TOrdem::ArquivoAntesDoEvento, "2");
    auto retidas = [&] {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND "
                                           "CANCELADA_FORNECEDOR = 'SIM'"),
                            {{"C", codigo}});
    };
    ASSERT_EQ(retidas(), 2);
    QStringList documentos;
    QList<int> parcelas;
    Query q(dm.DBConexao, QStringLiteral("SELECT CODIGO, DOCUMENTO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C ORDER BY CODIGO"));
    q.param(QStringLiteral("C")).setInteger(codigo);
    for (q.open(); !q.eof(); q.next()) {
        parcelas << q.field(0).asInteger();
        documentos << q.field(1).asString().trimmed();
    }
    q.close();

    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    j->CarregarCompra(codigo);
    ASSERT_EQ(j->Compra(), codigo);
    EXPECT_TRUE(j->btnManterParcelas->isEnabled());
    const QString tecla = QStringLiteral("\"%1\"").arg(j->btnManterParcelas->text());
    for (const QString& recusa : {TBaixaEntradaNFe::MensagemCancelada(QStringLiteral("931"), chave(), false),
                                  TBaixaEntradaNFe::MensagemCancelada(QStringLiteral("931"), chave(), true),
                                  TBaixaContaPagar::MensagemCanceladaFornecedor(documentos.first(), QStringLiteral("931")),
                                  TImportacaoNFeEntrada::MensagemCanceladaAntes(QStringLiteral("931"), chave())})
        EXPECT_TRUE(recusa.contains(tecla)) << recusa.toStdString();
    // The database's own refusal names it as well.
    try {
        executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'SIM', VALOR_PAGO = VALOR WHERE CODIGO = :C"),
                 {{"C", parcelas.first()}});
        ADD_FAILURE() << "paga";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(tecla)) << e.what();
    }

    const struct
    {
        const char* nome;
        bool sim;
        int retidasDepois;
        QString aviso;
    } casos[] = {
        {"Nao", false, 2, QString()},
        {"Sim", true, 0, TBaixaEntradaNFe::MensagemParcelasMantidas(QStringLiteral("931"), documentos)},
        {"DeNovo", true, 0, QStringLiteral("Nenhuma conta a pagar da NF-e 931 está retida: não há o que manter.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela.clear();
        tela.answer(caso.sim);
        j->btnManterParcelas->click();
        EXPECT_EQ(retidas(), caso.retidasDepois);
        if (caso.aviso.isEmpty()) {
            EXPECT_EQ(tela.messages().size(), 1);
        } else {
            ASSERT_FALSE(tela.messages().isEmpty());
            EXPECT_TRUE(tela.messages().last().text.contains(caso.aviso)) << tela.messages().last().text.toStdString();
        }
    }
    delete j;
    // The same cancellation learnt again leaves them kept.
    cancelar(TOrdem::ArquivoAntesDoEvento, "3");
    EXPECT_EQ(retidas(), 0);

    // Paid as any payable; the purchase stays cancelled and is never posted.
    tela.clear();
    pagar(parcelas.first());
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", parcelas.first()}}),
              QStringLiteral("SIM"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA_FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", codigo}}),
              QStringLiteral("SIM"));
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    EXPECT_FALSE(baixa.Confirmar(codigo).Ok);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :C"), {{"C", codigo}}), 0);
}

// A batch that stops storing its NSU (the disk, a lock) shows the notices of what it already
// committed and says where it stopped; the next query finds those documents already imported.
class CompraComoChegouLote : public CompraComoChegou
{
};

TEST_F(CompraComoChegouLote, AvisosDoQueGravouEOndeParou)
{
    const QString chaveSem = ChaveCompraTeste([] {
        TCompraNFeTeste c;
        c.nNF = 932;
        return c;
    }());
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000003' WHERE EMPRESA = 1"));
    sefaz().enfileirar(SERVICO, Resposta::documento(RetDistDFeIntTeste(138, QStringLiteral("Documento(s) localizado(s)"),
                                                                       QStringLiteral("5"), QStringLiteral("5"),
                                                                       {{QStringLiteral("4"), QStringLiteral("procNFe_v4.00.xsd"),
                                                                         DocZipTeste(semCobranca())},
                                                                        {QStringLiteral("5"),
                                                                         QStringLiteral("resNFe_v1.01.xsd"),
                                                                         DocZipTeste(resumoCancelado())}})
                                                        .toUtf8(),
                                                    "nfeDistDFeInteresseResult"));
    Checkpoint::setHandler([](const QString& passo) {
        if (passo == u"distribuicao.nsu")
            throw std::runtime_error("disco cheio");
    });
    QString erro;
    try {
        dist->DistrDFePorUltNSU();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    Checkpoint::setHandler({});
    EXPECT_TRUE(erro.contains(QStringLiteral("A consulta parou ao gravar o último NSU 5"))) << erro.toStdString();
    // The notice of the purchase it saved, told once; the key kept cancelled in the log.
    EXPECT_EQ(avisos, QStringList{TImportacaoNFeEntrada::MensagemSemParcelas(QStringLiteral("932"), Currency(100))});
    EXPECT_TRUE(log.contains(TDistribuicaoEntradaNFe::MensagemChaveSemCompra(chave(), false)));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS WHERE CHAVE_NFE = :K"), {{"K", chaveSem}}), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
              QStringLiteral("000000000000003"));
}

// Only the supplier's outgoing note of a plain sale is a purchase: its own entry note (goods the
// shop returned) and a complementary, adjusting or return note are refused, naming why, and
// nothing of them is written.
struct TCasoFinalidade
{
    const char* nome;
    int tpNF;
    int finNFe;
    const char* finalidade;
};
void PrintTo(const TCasoFinalidade& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouFinalidade : public TLojaFiscalTeste, public testing::WithParamInterface<TCasoFinalidade>
{
};

TEST_P(CompraComoChegouFinalidade, SoNotaQueTrazMercadoria)
{
    montarLoja();
    const TCasoFinalidade& caso = GetParam();
    TCompraNFeTeste c;
    c.nNF = 950 + caso.finNFe + 10 * caso.tpNF;
    c.tpNF = caso.tpNF;
    c.finNFe = caso.finNFe;
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(CompraNFeTeste(c));
    EXPECT_FALSE(r.Importou);
    EXPECT_EQ(r.Mensagem, TImportacaoNFeEntrada::MensagemNaoEntrada(ChaveCompraTeste(c), caso.tpNF == 1,
                                                                   QString::fromLatin1(caso.finalidade)));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, CompraComoChegouFinalidade,
                         testing::Values(TCasoFinalidade{"EntradaDoFornecedor", 0, 1, "1"},
                                         TCasoFinalidade{"Complementar", 1, 2, "2"},
                                         TCasoFinalidade{"Ajuste", 1, 3, "3"},
                                         TCasoFinalidade{"Devolucao", 1, 4, "4"}),
                         [](const testing::TestParamInfo<TCasoFinalidade>& i) { return std::string(i.param.nome); });

// A supplier the import registers keeps its CEP as the text of eight digits (the leading zero
// of 03001-000 too) and is a person ('F') when it issues under a CPF, a company ('J') under a CNPJ.
struct TCasoEmitente
{
    const char* nome;
    bool cpf;
    const char* tipo;
};
void PrintTo(const TCasoEmitente& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouEmitente : public TLojaFiscalTeste, public testing::WithParamInterface<TCasoEmitente>
{
};

TEST_P(CompraComoChegouEmitente, FornecedorComoANota)
{
    montarLoja();
    const TCasoEmitente& caso = GetParam();
    TCompraNFeTeste c;
    c.nNF = caso.cpf ? 971 : 972;
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
    if (caso.cpf) {
        c.CNPJEmitente = QString::fromLatin1(TestPki::CPF);
        c.xNomeEmitente = QStringLiteral("JOSE DA SILVA PRODUTOR RURAL");
        c.Assinante = TestPki::Titular::ECpf;
    }
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(CompraNFeTeste(c));
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    ASSERT_TRUE(r.FornecedorNovo);
    EXPECT_EQ(valor(QStringLiteral("SELECT END_CEP || '|' || TIPO FROM CAD_FORNECEDOR WHERE CODIGO = :F"),
                    {{"F", r.FORNECEDOR}}),
              QStringLiteral("03001-000|") + QString::fromLatin1(caso.tipo));
}

INSTANTIATE_TEST_SUITE_P(Casos, CompraComoChegouEmitente,
                         testing::Values(TCasoEmitente{"ProdutorPorCpf", true, "F"},
                                         TCasoEmitente{"EmpresaPorCnpj", false, "J"}),
                         [](const testing::TestParamInfo<TCasoEmitente>& i) { return std::string(i.param.nome); });

// An item auto-matched to a product sold by the box of 12, unlinked and linked to a product with
// a fraction of 1, enters unit by unit under the new product's reference; unlinked, it shows the
// supplier's code again, "Cadastrar" pre-fills that code (not the old reference), and the
// supplier's code stays apart from ours for the next invoice's match.
class CompraComoChegouVinculo : public TLojaFiscalTeste
{
};

TEST_F(CompraComoChegouVinculo, OVinculoLevaOsDadosDoProprioProduto)
{
    montarLoja();
    TCompraNFeTeste c;
    c.nNF = 981;
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
    const QByteArray xml = CompraNFeTeste(c);
    // The supplier's product FOR-001 is our "CX-12", bought by the box of 12.
    TImportacaoNFeEntrada primeira(dm.DBConexao);
    const TResultadoImportacao r0 = primeira.ImportarXml(xml);
    ASSERT_TRUE(r0.Importou) << r0.Mensagem.toStdString();
    const int fornecedor = r0.FORNECEDOR;
    const int caixa = inserirProduto({{"REFERENCIA", QStringLiteral("CX-12")}, {"CODIGO_FABRICANTE", QStringLiteral("FOR-001")},
                                      {"FORNECEDOR", fornecedor}, {"QTD_FRACAO", QStringLiteral("12")}});
    const int avulso = inserirProduto({{"REFERENCIA", QStringLiteral("UN-1")}});
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Excluir(r0.CODIGO, 1).Ok);
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(xml);
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    const int item = valorInteiro(QStringLiteral("SELECT MIN(ID) FROM COMPRAS_ITENS WHERE CODIGO = :C"), {{"C", r.CODIGO}});
    auto linha = [&] {
        return valor(QStringLiteral("SELECT COALESCE(IDPRODUTO, 0) || '|' || PRODUTO || '|' || CODPRODFOR || '|' || "
                                    "COALESCE(CAST(QTDE_FRACIONADO AS INTEGER), 0) FROM COMPRAS_ITENS WHERE ID = :I"),
                     {{"I", item}});
    };
    EXPECT_EQ(linha(), QStringLiteral("%1|CX-12|FOR-001|12").arg(caixa));

    TItensEntradaNFe itens(dm.DBConexao);
    itens.Desvincular(item);
    EXPECT_EQ(linha(), QStringLiteral("0|FOR-001|FOR-001|0"));
    bool achou = false;
    for (const auto& [campo, v] : itens.CamposNovoProduto(item, 1))
        if (campo == u"REFERENCIA") {
            achou = true;
            EXPECT_EQ(v.toString(), QStringLiteral("FOR-001"));
        }
    EXPECT_TRUE(achou);

    itens.Vincular(item, TProdutoVinculo{avulso, QStringLiteral("UN-1"), std::nullopt, std::nullopt, Currency()});
    EXPECT_EQ(linha(), QStringLiteral("%1|UN-1|FOR-001|1").arg(avulso));
    // Posted, ten units enter at the invoice's unit cost, not 120 at a twelfth of it.
    ASSERT_TRUE(baixa.Confirmar(r.CODIGO).Ok);
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(SUM(QUANTIDADE) AS INTEGER) FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = :P"),
                    {{"P", avulso}}),
              QStringLiteral("10"));
}

// What the import asks the user to enter by hand, entered the way its notice names (the purchase
// window's "Incluir Parcela" or "Incluir Frete"), is tied to the purchase: once posted and the
// payables paid, the income statement and "Lucro Bruto" count the invoice's value once.
struct TCasoManual
{
    const char* nome;
    bool frete;    // the freight left out of the one instalment, its carrier not registered
    int nNF;
    const char* vNF;
};
void PrintTo(const TCasoManual& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouManual : public CompraComoChegouBase, public testing::WithParamInterface<TCasoManual>
{
public:
    static TCompraNFeTeste dados(const TCasoManual& caso)
    {
        TCompraNFeTeste c;
        c.nNF = caso.nNF;
        if (caso.frete) {
            c.vFrete = QStringLiteral("30.00");
            c.CNPJTransportadora = QString::fromLatin1(CNPJTransportadoraTeste);
            c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
        }
        return c;
    }
    static void SetUpTestSuite()
    {
        for (const bool frete : {false, true})
            (void)xml(frete);
    }
    static const QByteArray& xml(bool frete)
    {
        static const QByteArray semCobranca = CompraNFeTeste(dados({"", false, 941, ""}));
        static const QByteArray comFrete = CompraNFeTeste(dados({"", true, 942, ""}));
        return frete ? comFrete : semCobranca;
    }

protected:
    void SetUp() override
    {
        montarLoja();
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
        arquivo = raiz.file(QStringLiteral("compra.xml"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml(GetParam().frete));
        f.close();
        TFrmNfeEntrada::EscolherArquivoXml = [this](QWidget*) { return arquivo; };
        incluirOriginal = TFrmNfeEntrada::IncluirParcelaCompra;
    }
    void TearDown() override
    {
        TFrmNfeEntrada::EscolherArquivoXml = [](QWidget*) { return QString(); };
        TFrmNfeEntrada::IncluirParcelaCompra = incluirOriginal;
    }
    QString arquivo;
    std::function<void(QWidget*, int, bool)> incluirOriginal;
};

TEST_P(CompraComoChegouManual, ContadaUmaVez)
{
    const TCasoManual& caso = GetParam();
    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    j->BtnNovo->click();
    const int compra = j->Compra();
    ASSERT_GT(compra, 0) << (tela.messages().isEmpty() ? std::string() : tela.messages().last().text.toStdString());
    // The notice names the window's key.
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.contains(caso.frete ? QStringLiteral("botão \"Incluir Frete\"")
                                                                : QStringLiteral("botão \"Incluir Parcela\"")))
        << tela.messages().last().text.toStdString();
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produtos().at(0)}, {"C", compra}});

    // The key on the payables' page opens the entry tied to the purchase, with what it owes.
    int entradas = 0;
    TFrmNfeEntrada::IncluirParcelaCompra = [&](QWidget*, int ACompra, bool AFrete) {
        ++entradas;
        EXPECT_EQ(AFrete, caso.frete);
        TFrmIncluirCtaPagarLogica l(dm.DBConexao, 1);
        ASSERT_TRUE(l.NovoDaCompra(ACompra, AFrete));
        EXPECT_EQ(l.VALOR, caso.frete ? QStringLiteral("30,00") : QStringLiteral("100,00"));
        // No carrier registered: the user names who is paid (here the supplier).
        if (l.FORNECEDOR.isEmpty())
            l.FORNECEDOR = valor(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", ACompra}});
        EXPECT_EQ(l.Salvar(), TCampoEntradaPagar::Nenhum)
            << (tela.messages().isEmpty() ? std::string() : tela.messages().last().text.toStdString());
    };
    j->SpeedButton5->click();
    ASSERT_EQ(j->PaginaEntrada->currentWidget(), j->TabFaturaEntrada);
    (caso.frete ? j->btnIncluirFrete : j->btnIncluirParcela)->click();
    EXPECT_EQ(entradas, 1);
    delete j;

    // The goods' entry of the chart (the cost of the goods in the income statement).
    executar(QStringLiteral("UPDATE COMPRAS SET ID_PLANO_CONTAS = 229 WHERE CODIGO = :C"), {{"C", compra}});
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const TResultadoBaixa r = baixa.Confirmar(compra);
    ASSERT_TRUE(r.Ok) << (r.Avisos.isEmpty() ? std::string() : r.Avisos.first().Texto.toStdString());
    QList<int> parcelas;
    Query q(dm.DBConexao, QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C ORDER BY CODIGO"));
    q.param(QStringLiteral("C")).setInteger(compra);
    for (q.open(); !q.eof(); q.next())
        parcelas << q.field(0).asInteger();
    q.close();
    ASSERT_EQ(parcelas.size(), caso.frete ? 2 : 1);
    for (int p : parcelas)
        pagar(p);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE QUITADO = 'SIM'")), parcelas.size());

    // The invoice's value once: the posted purchase, never its payments again.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM VIEW_DRE_LANCAMENTOS WHERE EMPRESA = 1")),
              dinheiro(caso.vNF));
    TFrmDemonstrativosLogica analise(dm.DBConexao);
    analise.DataInicio = QDate(2020, 1, 1);
    analise.DataFim = QDate(2030, 12, 31);
    analise.Empresa = 1;
    ASSERT_TRUE(analise.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas));
    EXPECT_EQ(analise.Cards().LUCRO_BRUTO, Currency(0) - dinheiro(caso.vNF));
}

// Two users open "Incluir Parcela" (or "Incluir Frete") on one purchase, each offered what it
// owes: the second save finds the first's payable under the purchase's lock and is refused,
// naming it, so the invoice is owed once.
TEST_P(CompraComoChegouManual, DoisUsuariosLancamUmaVez)
{
    const TCasoManual& caso = GetParam();
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(xml(caso.frete));
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    const QString fornecedor = valor(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}});
    const auto abrir = [&](TFrmIncluirCtaPagarLogica& l) {
        ASSERT_TRUE(l.NovoDaCompra(r.CODIGO, caso.frete));
        if (l.FORNECEDOR.isEmpty())
            l.FORNECEDOR = fornecedor;
    };
    TFrmIncluirCtaPagarLogica ana(dm.DBConexao, 1);
    TFrmIncluirCtaPagarLogica bia(dm.DBConexao, 1);
    abrir(ana);
    abrir(bia);
    const QString devido = caso.frete ? QStringLiteral("30,00") : QStringLiteral("100,00");
    EXPECT_EQ(bia.VALOR, devido);
    EXPECT_EQ(ana.Salvar(), TCampoEntradaPagar::Nenhum);
    const QString documento = ana.DOCUMENTO;
    tela.clear();
    EXPECT_EQ(bia.Salvar(), TCampoEntradaPagar::Recusado);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("%1 (R$ %2)").arg(documento, devido)))
        << tela.messages().last().text.toStdString();
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("Falta lançar R$ 0,00")));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND "
                                           "TRIM(ORIGEM) = :O"),
                            {{"C", r.CODIGO}, {"O", caso.frete ? QStringLiteral("FRETE") : QStringLiteral("COMPRA")}}),
              dinheiro(caso.frete ? "30" : "100"));
    // What is still owed is entered as usual.
    TFrmIncluirCtaPagarLogica caio(dm.DBConexao, 1);
    abrir(caio);
    EXPECT_TRUE(caio.VALOR.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, CompraComoChegouManual,
                         testing::Values(TCasoManual{"SemCobranca", false, 941, "100.00"},
                                         TCasoManual{"FreteSemTransportadora", true, 942, "130.00"}),
                         [](const testing::TestParamInfo<TCasoManual>& i) { return std::string(i.param.nome); });

// One user types more than the purchase owes, in "Incluir Parcela" / "Incluir Frete" or by
// editing a payable of a purchase not posted in Contas a Pagar: the sum of the purchase's payables
// never passes vNF, the freight never its own figure; the refusal names what is left, nothing is
// written. The invoice without instalments owes 100,00; the other 130,00, of which 30,00 of
// freight outside its one imported instalment of 100,00.
struct TCasoAcimaCompra
{
    const char* nome;
    bool comFrete;        // the invoice with the freight (else the one without instalments)
    bool entradaFrete;    // "Incluir Frete" (else "Incluir Parcela")
    bool editarParcela;   // the imported instalment edited instead of a new entry
    const char* digitado;
    const char* falta;    // what the refusal names as left; null when accepted
    // As an older version left the purchase: TOTAL_NF its products' sum (100,00, the freight and
    // taxes out) and TOTAL_NF_NOTA this ("NULL" or "NAO"); null for the import's own row.
    const char* notaAntiga;
};
void PrintTo(const TCasoAcimaCompra& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouAcima : public CompraComoChegouBase, public testing::WithParamInterface<TCasoAcimaCompra>
{
};

TEST_P(CompraComoChegouAcima, NuncaAlemDaNota)
{
    const TCasoAcimaCompra& caso = GetParam();
    montarLoja();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(CompraComoChegouManual::xml(caso.comFrete));
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    const QString fornecedor = valor(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}});
    const auto soma = [&] {
        return valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                             {{"C", r.CODIGO}});
    };
    if (caso.notaAntiga)
        executar(QStringLiteral("UPDATE COMPRAS SET TOTAL_NF = 100, TOTAL_NF_NOTA = %1 WHERE CODIGO = :C")
                     .arg(qstrcmp(caso.notaAntiga, "NULL") == 0 ? QStringLiteral("NULL") : QStringLiteral("'NAO'")),
                 {{"C", r.CODIGO}});
    const Currency antes = soma();

    TFrmIncluirCtaPagarLogica l(dm.DBConexao, 1);
    if (caso.editarParcela) {
        ASSERT_TRUE(l.Editar(valorInteiro(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                                          {{"C", r.CODIGO}})));
    } else {
        ASSERT_TRUE(l.NovoDaCompra(r.CODIGO, caso.entradaFrete));
        if (l.FORNECEDOR.isEmpty())
            l.FORNECEDOR = fornecedor;
    }
    const Currency digitado = dinheiro(caso.digitado);
    l.VALOR = digitado.toText(2, false);
    tela.clear();
    const TCampoEntradaPagar foco = l.Salvar();
    if (!caso.falta) {
        EXPECT_EQ(foco, TCampoEntradaPagar::Nenhum)
            << (tela.messages().isEmpty() ? std::string() : tela.messages().last().text.toStdString());
        // Written as typed: the edited instalment's 100,00 replaced, or one more payable.
        EXPECT_EQ(soma(), antes + digitado - (caso.editarParcela ? dinheiro("100") : Currency(0)));
        EXPECT_LE(soma(), dinheiro(caso.comFrete ? "130" : "100"));
        return;
    }
    EXPECT_EQ(foco, TCampoEntradaPagar::Recusado);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.contains(
        QStringLiteral("Falta lançar R$ %1: nada foi gravado").arg(QString::fromLatin1(caso.falta))))
        << tela.messages().last().text.toStdString();
    EXPECT_EQ(soma(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CompraComoChegouAcima,
    testing::Values(TCasoAcimaCompra{"ParcelaAcimaDaNota", false, false, false, "100.01", "100,00", nullptr},
                    TCasoAcimaCompra{"ParcelaIgualANota", false, false, false, "100.00", nullptr, nullptr},
                    TCasoAcimaCompra{"FreteAcimaDoFrete", true, true, false, "30.01", "30,00", nullptr},
                    TCasoAcimaCompra{"FreteIgualAoFrete", true, true, false, "30.00", nullptr, nullptr},
                    TCasoAcimaCompra{"ParcelaAlemDaParcelaImportada", true, false, false, "30.01", "30,00", nullptr},
                    TCasoAcimaCompra{"ParcelaImportadaEditadaAcimaDaNota", true, false, true, "130.01", "130,00", nullptr},
                    TCasoAcimaCompra{"ParcelaImportadaEditadaAbaixo", true, false, true, "90.00", nullptr, nullptr},
                    // An older purchase's total is no ceiling: its instalment raised past the
                    // products' sum, and one more entered, both stand.
                    TCasoAcimaCompra{"AntigaParcelaEditadaAlemDosProdutos", true, false, true, "120.00", nullptr, "NULL"},
                    TCasoAcimaCompra{"AntigaParcelaNovaAlemDosProdutos", true, false, false, "30.00", nullptr, "NAO"}),
    [](const testing::TestParamInfo<TCasoAcimaCompra>& i) { return std::string(i.param.nome); });

// Two terminals enter the payable of one purchase at once, each offered the 100,00 it owes: the
// first holds the purchase with its payable written; the second is seen waiting on the purchase's
// row (COMPRAS), then finds the first's payable and is refused, naming it. The invoice is owed once.
class CompraComoChegouServidorParcela : public CompraComoChegouBase
{
protected:
    void TearDown() override { Checkpoint::setHandler({}); }
};

TEST_F(CompraComoChegouServidorParcela, ServidorDoisTerminaisLancamUmaVez)
{
    montarLoja();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    const std::optional<ConnectionParams> servidor = levarAoServidor(QStringLiteral("compra-parcela-dois.fdb"));
    ASSERT_TRUE(servidor.has_value());
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(CompraComoChegouManual::xml(false));
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    const QString fornecedor = valor(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}});

    Connection c1, c2, monitor;
    c1.open(*servidor);
    c2.open(EsperaNaTrava::ComEspera(*servidor, EsperaNaTrava::Longa));
    monitor.open(*servidor);
    TFrmIncluirCtaPagarLogica ana(c1, 1);
    TFrmIncluirCtaPagarLogica bia(c2, 1);
    for (TFrmIncluirCtaPagarLogica* l : {&ana, &bia}) {
        ASSERT_TRUE(l->NovoDaCompra(r.CODIGO, false));
        EXPECT_EQ(l->VALOR, QStringLiteral("100,00"));
        l->FORNECEDOR = fornecedor;
    }
    const QString documento = ana.DOCUMENTO;

    // The first is held with its payable written, before its commit.
    std::promise<void> chegou;
    std::promise<void> soltar;
    std::shared_future<void> solta = soltar.get_future().share();
    std::atomic<bool> retido{false};
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo == u"pagar.incluir.gravado" && !retido.exchange(true)) {
            chegou.set_value();
            solta.wait();
        }
    });
    std::future<TCampoEntradaPagar> primeiro = std::async(std::launch::async, [&] { return ana.Salvar(); });
    chegou.get_future().wait();
    // The first is let go once the second waits on the purchase.
    const EsperaNaTrava::TLado lado = EsperaNaTrava::DoAnexo(c2);
    std::future<bool> visto = std::async(std::launch::async, [&] {
        const bool v = EsperaNaTrava::EsperarNaLinha(monitor, lado, QStringLiteral("COMPRAS"));
        soltar.set_value();
        return v;
    });
    tela.clear();
    const TCampoEntradaPagar segundo = bia.Salvar();
    EXPECT_TRUE(visto.get());
    EXPECT_EQ(primeiro.get(), TCampoEntradaPagar::Nenhum);
    EXPECT_EQ(segundo, TCampoEntradaPagar::Recusado);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("%1 (R$ 100,00)").arg(documento)))
        << tela.messages().last().text.toStdString();
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("Falta lançar R$ 0,00")));
    Checkpoint::setHandler({});
    c1.close();
    c2.close();
    monitor.close();
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                            {{"C", r.CODIGO}}),
              dinheiro("100"));
}

} // namespace

namespace {

// A freight payable an import before the invoice's value was kept wrote beside instalments that
// already carried the freight (rows as that version left them, the purchase given its vNF by the
// start's pass): its settlement names it and asks, a "no" pays nothing; a freight the instalments
// leave out is paid as any payable.
struct TCasoFrete
{
    const char* nome;
    const char* parcela;  // the supplier's one instalment; vNF is 130,00 with 30,00 of freight
    bool dobrado;
    bool pagarMesmoAssim;
    const char* pagoEmParte;  // the instalment paid in part first: its remainder is no instalment
    bool excluir;             // the purchase window's "Excluir Frete em Dobro" instead of paying
};
void PrintTo(const TCasoFrete& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouFrete : public CompraComoChegouBase, public testing::WithParamInterface<TCasoFrete>
{
};

TEST_P(CompraComoChegouFrete, FreteEmDobroNomeado)
{
    const TCasoFrete& caso = GetParam();
    montarLoja();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    TCompraNFeTeste c;
    c.nNF = 991;
    c.vFrete = QStringLiteral("30.00");
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QString::fromLatin1(caso.parcela)}};
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(CompraNFeTeste(c));
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    ASSERT_EQ(valorDinheiro(QStringLiteral("SELECT TOTAL_NF FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}}),
              dinheiro("130"));
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, FORNECEDOR, NOTAFISCAL, DOCUMENTO, TIPO, DATA, "
                            "VENCIMENTO, VALOR, VALOR_SALDO, QUITADO, ORIGEM) VALUES (1, :C, :F, '991', 'FRETE-991', "
                            "'PAGAR', '2026-04-01', '2026-04-01', 30, 30, 'NAO', 'FRETE')"),
             {{"C", r.CODIGO}, {"F", r.FORNECEDOR}});
    const int frete = valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'FRETE-991'"));
    if (caso.pagoEmParte) {
        const int parcela = valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND "
                                                        "TRIM(ORIGEM) = 'COMPRA'"),
                                         {{"C", r.CODIGO}});
        const ScopedClock noDia(QDateTime(QDate(2026, 4, 1), relogio.now().time()));
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(parcela));
        l.IniciarBaixa();
        l.ConfigurarDestino(0);
        l.VALOR_PAGO = QString::fromLatin1(caso.pagoEmParte);
        for (int i = 0; i < 3; ++i)
            tela.answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << (tela.messages().isEmpty() ? std::string() : tela.messages().last().text.toStdString());
        ASSERT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE ID_TITULO_ORIGEM = :P AND "
                                              "IDCOMPRA = :C AND TRIM(ORIGEM) = 'COMPRA'"),
                               {{"P", parcela}, {"C", r.CODIGO}}),
                  1);
    }

    const QList<TFreteDobrado> dobrados = TTotalNotaCompras::FretesDobrados(dm.DBConexao);
    ASSERT_EQ(dobrados.size(), caso.dobrado ? 1 : 0);
    if (caso.dobrado) {
        EXPECT_EQ(dobrados.first().CODIGO, frete);
        EXPECT_TRUE(TTotalNotaCompras::MensagemFretesDobrados(dobrados).contains(
            QStringLiteral("FRETE-991 (empresa 1 - %1, NF-e 991, compra %2, R$ 30,00)")
                .arg(valor(QStringLiteral("SELECT TRIM(RAZAO_SOCIAL) FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
                     QString::number(r.CODIGO))))
            << TTotalNotaCompras::MensagemFretesDobrados(dobrados).toStdString();
    }

    tela.clear();
    if (caso.excluir) {
        // The key the notice names deletes it, nothing paid; a freight the instalments leave out
        // is refused and stays.
        EXPECT_TRUE(TTotalNotaCompras::MensagemFretesDobrados({{frete, QStringLiteral("FRETE-991"), r.CODIGO,
                                                                QStringLiteral("991"), dinheiro("30"), 1,
                                                                QStringLiteral("LOJA")}})
                        .contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(TTotalNotaCompras::TeclaExcluirFreteDobrado))));
        QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
        ASSERT_TRUE(j);
        j->show();
        j->CarregarCompra(r.CODIGO);
        EXPECT_EQ(j->btnExcluirFreteDobrado->text(), QString::fromUtf8(TTotalNotaCompras::TeclaExcluirFreteDobrado));
        tela.answer(true);
        j->btnExcluirFreteDobrado->click();
        delete j;
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", frete}}),
                  caso.dobrado ? 0 : 1);
        ASSERT_FALSE(tela.messages().isEmpty());
        EXPECT_TRUE(tela.messages().last().text.contains(caso.dobrado ? QStringLiteral("excluídas: FRETE-991")
                                                                      : QStringLiteral("nada foi excluído")))
            << tela.messages().last().text.toStdString();
        EXPECT_TRUE(TTotalNotaCompras::FretesDobrados(dm.DBConexao).isEmpty());
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE QUITADO = 'SIM'")), 0);
        return;
    }
    if (caso.dobrado && !caso.pagarMesmoAssim) {
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(frete));
        l.IniciarBaixa();
        l.ConfigurarDestino(0);
        tela.answer(true);
        tela.answer(false);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        EXPECT_FALSE(l.Baixar(foco));
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", frete}}),
                  QStringLiteral("NAO"));
    } else {
        if (caso.dobrado)
            tela.answer(true);
        pagar(frete);
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", frete}}),
                  QStringLiteral("SIM"));
    }
    bool perguntou = false;
    for (const auto& m : tela.messages())
        perguntou = perguntou || m.text.contains(QStringLiteral("lançadas em dobro"));
    EXPECT_EQ(perguntou, caso.dobrado);
}

INSTANTIATE_TEST_SUITE_P(Casos, CompraComoChegouFrete,
                         testing::Values(TCasoFrete{"DentroDasParcelasRecusado", "130.00", true, false, nullptr, false},
                                         TCasoFrete{"DentroDasParcelasPagoMesmoAssim", "130.00", true, true, nullptr, false},
                                         TCasoFrete{"ForaDasParcelas", "100.00", false, true, nullptr, false},
                                         TCasoFrete{"ForaDasParcelasPagaEmParte", "100.00", false, true, "60,00", false},
                                         TCasoFrete{"DentroDasParcelasExcluido", "130.00", true, false, nullptr, true},
                                         TCasoFrete{"ForaDasParcelasNaoExcluido", "100.00", false, false, nullptr, true}),
                         [](const testing::TestParamInfo<TCasoFrete>& i) { return std::string(i.param.nome); });

// An item linked in the purchase window to the product sold by the box of 12, by each way the
// window links one, takes that product's fraction: posted, 10 boxes enter 120 units at a twelfth
// of the box's cost, whatever fraction the way that chose it showed (a product just registered
// is handed back with none).
enum class TLigacao { Importacao, Cadastrar, JaExiste, Pesquisar };
struct TCasoCaixa
{
    const char* nome;
    TLigacao ligacao;
};
void PrintTo(const TCasoCaixa& c, std::ostream* os) { *os << c.nome; }

// The window's register and search as the program has them, back after the test.
struct TGanchosEntrada
{
    decltype(TFrmNfeEntrada::CadastrarProduto) cadastrar = TFrmNfeEntrada::CadastrarProduto;
    decltype(TFrmNfeEntrada::PesquisarProduto) pesquisar = TFrmNfeEntrada::PesquisarProduto;
    ~TGanchosEntrada()
    {
        TFrmNfeEntrada::CadastrarProduto = cadastrar;
        TFrmNfeEntrada::PesquisarProduto = pesquisar;
    }
};

class CompraComoChegouCaixa : public TLojaFiscalTeste, public testing::WithParamInterface<TCasoCaixa>
{
protected:
    TGanchosEntrada ganchos;
};

TEST_P(CompraComoChegouCaixa, CaixaDeDozeEntraDozeVezes)
{
    montarLoja();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    const TLigacao ligacao = GetParam().ligacao;
    TCompraNFeTeste c;
    c.nNF = 991;
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
    const QByteArray xml = CompraNFeTeste(c);
    // The supplier comes from a first import of the same invoice, deleted.
    int fornecedor = 0;
    {
        TImportacaoNFeEntrada primeira(dm.DBConexao);
        const TResultadoImportacao r0 = primeira.ImportarXml(xml);
        ASSERT_TRUE(r0.Importou) << r0.Mensagem.toStdString();
        fornecedor = r0.FORNECEDOR;
        ASSERT_TRUE(TBaixaEntradaNFe(dm.DBConexao, 7, QStringLiteral("ANA")).Excluir(r0.CODIGO, 1).Ok);
    }
    auto caixaDeDoze = [&](const QString& codigoFornecedor) {
        return inserirProduto({{"REFERENCIA", QStringLiteral("CX-12")}, {"CODIGO_FABRICANTE", codigoFornecedor},
                               {"FORNECEDOR", fornecedor}, {"QTD_FRACAO", QStringLiteral("12")}});
    };
    int produto = 0;
    if (ligacao == TLigacao::Importacao)
        produto = caixaDeDoze(QStringLiteral("FOR-001"));
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(xml);
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();

    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    j->CarregarCompra(r.CODIGO);
    ASSERT_EQ(j->GridProduto->model()->rowCount(), 1);
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(0, 0));
    switch (ligacao) {
    case TLigacao::Importacao:
        break;
    case TLigacao::Cadastrar:
        // The register saved with the fraction typed there; it hands back the new row.
        TFrmNfeEntrada::CadastrarProduto = [&](const QList<QPair<QString, QVariant>>&) -> std::optional<TProdutoVinculo> {
            produto = caixaDeDoze(QStringLiteral("FOR-001"));
            return TProdutoVinculo{produto, QStringLiteral("CX-12"), std::nullopt, std::nullopt, Currency()};
        };
        j->btnCadastrar->click();
        break;
    case TLigacao::JaExiste:
        // "Já existe produtos com estas informações. Deseja vinculá-lo?"
        produto = caixaDeDoze(QStringLiteral("FOR-001"));
        tela.answer(true);
        j->btnCadastrar->click();
        break;
    case TLigacao::Pesquisar:
        // A search whose row showed no fraction (another product's column, an older search).
        produto = caixaDeDoze(QStringLiteral("OUTRO"));
        TFrmNfeEntrada::PesquisarProduto = [&](QWidget*, const QString&) -> std::optional<TProdutoVinculo> {
            return TProdutoVinculo{produto, QStringLiteral("CX-12"), std::nullopt, std::nullopt, Currency()};
        };
        j->btnLoc->click();
        break;
    }
    delete j;
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(IDPRODUTO, 0) || '|' || PRODUTO || '|' || CODPRODFOR || '|' || "
                                   "COALESCE(CAST(QTDE_FRACIONADO AS INTEGER), 0) FROM COMPRAS_ITENS WHERE CODIGO = :C"),
                    {{"C", r.CODIGO}}),
              QStringLiteral("%1|CX-12|FOR-001|12").arg(produto));
    const TResultadoBaixa b = TBaixaEntradaNFe(dm.DBConexao, 7, QStringLiteral("ANA")).Confirmar(r.CODIGO);
    ASSERT_TRUE(b.Ok) << (b.Avisos.isEmpty() ? std::string() : b.Avisos.first().Texto.toStdString());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT CAST(SUM(QUANTIDADE) AS INTEGER) FROM MOV_ESTOQUE WHERE "
                                          "PRODUTO_CODIGO = :P"),
                           {{"P", produto}}),
              120);
    // Each unit at a twelfth of the box's cost.
    EXPECT_EQ((valorDinheiro(QStringLiteral("SELECT MAX(VALOR_UNITARIO) FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = :P"),
                             {{"P", produto}})
               * Currency(12))
                  .arredondarABNT(2),
              valorDinheiro(QStringLiteral("SELECT VL_UNITARIO FROM COMPRAS_ITENS WHERE CODIGO = :C"), {{"C", r.CODIGO}}));
}

INSTANTIATE_TEST_SUITE_P(Ligacoes, CompraComoChegouCaixa,
                         testing::Values(TCasoCaixa{"Importacao", TLigacao::Importacao},
                                         TCasoCaixa{"Cadastrar", TLigacao::Cadastrar},
                                         TCasoCaixa{"JaExiste", TLigacao::JaExiste},
                                         TCasoCaixa{"Pesquisar", TLigacao::Pesquisar}),
                         [](const testing::TestParamInfo<TCasoCaixa>& i) { return std::string(i.param.nome); });

// An item an older import matched carries our reference where the supplier's code belongs
// (CODPRODFOR): unlinked in the window, it shows the supplier's code again, "Cadastrar" offers the
// product of that code, and a new product is pre-filled with it, never with our old reference.
TEST_F(CompraComoChegouVinculo, ItemDeVersaoAntigaGuardaOCodigoDoFornecedor)
{
    montarLoja();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    TCompraNFeTeste c;
    c.nNF = 992;
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
    const QByteArray xml = CompraNFeTeste(c);
    TImportacaoNFeEntrada primeira(dm.DBConexao);
    const TResultadoImportacao r0 = primeira.ImportarXml(xml);
    ASSERT_TRUE(r0.Importou) << r0.Mensagem.toStdString();
    const int caixa = inserirProduto({{"REFERENCIA", QStringLiteral("CX-12")}, {"CODIGO_FABRICANTE", QStringLiteral("FOR-001")},
                                      {"FORNECEDOR", r0.FORNECEDOR}, {"QTD_FRACAO", QStringLiteral("12")}});
    ASSERT_TRUE(TBaixaEntradaNFe(dm.DBConexao, 7, QStringLiteral("ANA")).Excluir(r0.CODIGO, 1).Ok);
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(xml);
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    // As the older import wrote it.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET CODPRODFOR = PRODUTO WHERE CODIGO = :C"), {{"C", r.CODIGO}});
    auto linha = [&] {
        return valor(QStringLiteral("SELECT COALESCE(IDPRODUTO, 0) || '|' || PRODUTO || '|' || CODPRODFOR FROM "
                                    "COMPRAS_ITENS WHERE CODIGO = :C"),
                     {{"C", r.CODIGO}});
    };
    ASSERT_EQ(linha(), QStringLiteral("%1|CX-12|CX-12").arg(caixa));

    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    j->CarregarCompra(r.CODIGO);
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(0, 0));
    tela.answer(true);
    j->btnDesvincular->click();
    EXPECT_EQ(linha(), QStringLiteral("0|FOR-001|FOR-001"));
    // A new product is pre-filled with the supplier's code.
    const TGanchosEntrada ganchos;
    QString referencia;
    TFrmNfeEntrada::CadastrarProduto = [&](const QList<QPair<QString, QVariant>>& campos) -> std::optional<TProdutoVinculo> {
        for (const auto& [campo, v] : campos)
            if (campo == u"CODIGO_FABRICANTE")
                referencia = v.toString();
        return std::nullopt;
    };
    // "Já existe...": a no goes on to the register.
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(0, 0));
    tela.clear();
    tela.answer(false);
    j->btnCadastrar->click();
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().first().text, QStringLiteral("Já existe produtos com estas informações. Deseja vinculá-lo?"));
    EXPECT_EQ(referencia, QStringLiteral("FOR-001"));
    // A yes links the product of that code again, with its fraction.
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(0, 0));
    tela.answer(true);
    j->btnCadastrar->click();
    delete j;
    EXPECT_EQ(linha(), QStringLiteral("%1|CX-12|FOR-001").arg(caixa));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT CAST(QTDE_FRACIONADO AS INTEGER) FROM COMPRAS_ITENS WHERE CODIGO = :C"),
                           {{"C", r.CODIGO}}),
              12);
}

// A purchase read as posted by its own mark (ATUALIZADO), as an older version wrote it: a number
// with leading zeros or an empty series reads posted all the same, and the window offers
// "Estornar", never "Excluir" on it.
struct TCasoNumero
{
    const char* nome;
    const char* nota;
    const char* serie;
};
void PrintTo(const TCasoNumero& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouBaixada : public TLojaFiscalTeste, public testing::WithParamInterface<TCasoNumero>
{
};

TEST_P(CompraComoChegouBaixada, LidaPelaPropriaMarca)
{
    montarLoja();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    TCompraNFeTeste c;
    c.nNF = 123;
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const TResultadoImportacao r = importacao.ImportarXml(CompraNFeTeste(c));
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    const int produto = inserirProduto({{"REFERENCIA", QStringLiteral("UN-1")}});
    TItensEntradaNFe itens(dm.DBConexao);
    itens.Vincular(valorInteiro(QStringLiteral("SELECT MIN(ID) FROM COMPRAS_ITENS WHERE CODIGO = :C"), {{"C", r.CODIGO}}),
                   TProdutoVinculo{produto, QStringLiteral("UN-1"), std::nullopt, std::nullopt, Currency()});
    const Currency antes =
        valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", produto}});
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Confirmar(r.CODIGO).Ok);
    executar(QStringLiteral("UPDATE COMPRAS SET NOTAFISCAL = :N, SERIE = :S WHERE CODIGO = :C"),
             {{"N", QString::fromLatin1(GetParam().nota)}, {"S", QString::fromLatin1(GetParam().serie)}, {"C", r.CODIGO}});

    EXPECT_TRUE(baixa.CompraBaixada(r.CODIGO));
    // Another row of this invoice, as the import writes it now, finds this one posted.
    const int fornecedor =
        valorInteiro(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}});
    EXPECT_TRUE(baixa.NotaJaBaixada(fornecedor, 123, QString::fromLatin1(GetParam().serie).toInt()));
    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    j->CarregarCompra(r.CODIGO);
    // "Excluir" is refused as on any posted purchase, asking nothing.
    tela.clear();
    j->SpeedButton3->click();
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(tela.messages().first().text.contains(QStringLiteral("já foi importada e baixada")))
        << tela.messages().first().text.toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}}), 1);
    // "Estornar" after a yes takes the stock out again.
    tela.clear();
    tela.answer(true);
    j->SpeedButton4->click();
    delete j;
    QStringList vistas;
    for (const auto& m : tela.messages())
        vistas << m.text;
    EXPECT_EQ(valor(QStringLiteral("SELECT ATUALIZADO FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}}),
              QStringLiteral("NAO"))
        << vistas.join(u'|').toStdString();
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", produto}}),
              antes);
}

INSTANTIATE_TEST_SUITE_P(Numeros, CompraComoChegouBaixada,
                         testing::Values(TCasoNumero{"ZerosAEsquerda", "000123", "1"},
                                         TCasoNumero{"SerieVazia", "123", ""}),
                         [](const testing::TestParamInfo<TCasoNumero>& i) { return std::string(i.param.nome); });

// A payable paid before the supplier cancelled, its payment reversed after: open again, it is
// marked as the purchase's other open payables and refused at settlement, by the window and by
// the database, naming the purchase window's key for the purchase's state ("Estornar" first for
// one posted before the cancellation, which "Excluir" refuses).
struct TCasoReaberta
{
    const char* nome;
    bool baixada;
};
void PrintTo(const TCasoReaberta& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouReabertaCasos : public CompraComoChegouDFe, public testing::WithParamInterface<TCasoReaberta>
{
};

TEST_P(CompraComoChegouReabertaCasos, EstornoDepoisDoCancelamentoMarcado)
{
    const bool baixada = GetParam().baixada;
    const int codigo = importar(TOrdem::ArquivoAntesDoEvento);
    ASSERT_GT(codigo, 0);
    const int produto = inserirProduto({{"REFERENCIA", QStringLiteral("UN-1")}});
    TItensEntradaNFe(dm.DBConexao)
        .Vincular(valorInteiro(QStringLiteral("SELECT MIN(ID) FROM COMPRAS_ITENS WHERE CODIGO = :C"), {{"C", codigo}}),
                  TProdutoVinculo{produto, QStringLiteral("UN-1"), std::nullopt, std::nullopt, Currency()});
    if (baixada) {
        ASSERT_TRUE(TBaixaEntradaNFe(dm.DBConexao, 7, QStringLiteral("ANA")).Confirmar(codigo).Ok);
    }
    const int primeira = valorInteiro(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                                      {{"C", codigo}});
    pagar(primeira);
    cancelar(TOrdem::ArquivoAntesDoEvento, "2");
    auto marca = [&] {
        return valor(QStringLiteral("SELECT COALESCE(CANCELADA_FORNECEDOR, 'NAO') FROM FIN_CTAPAGAR WHERE CODIGO = :C"),
                     {{"C", primeira}});
    };
    // Paid when the cancellation came: left as it was.
    EXPECT_EQ(marca(), QStringLiteral("NAO"));
    {
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(primeira));
        tela.clear();
        tela.answer(true);
        ASSERT_TRUE(l.Estornar()) << (tela.messages().isEmpty() ? std::string() : tela.messages().last().text.toStdString());
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", primeira}}),
              QStringLiteral("NAO"));
    EXPECT_EQ(marca(), QStringLiteral("SIM"));

    const QString recusa = TBaixaContaPagar::MensagemCanceladaFornecedor(QStringLiteral("001"), QStringLiteral("931"), baixada);
    EXPECT_EQ(recusa.contains(QStringLiteral("\"Estornar\"")), baixada) << recusa.toStdString();
    TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
    ASSERT_TRUE(l.Abrir(primeira));
    l.IniciarBaixa();
    l.ConfigurarDestino(0);
    tela.clear();
    tela.answer(true);
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    EXPECT_FALSE(l.Baixar(foco));
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.endsWith(recusa)) << tela.messages().last().text.toStdString();
    // The database refuses it with the same words, whoever writes it.
    try {
        executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'SIM', VALOR_PAGO = VALOR WHERE CODIGO = :C"),
                 {{"C", primeira}});
        ADD_FAILURE() << "paga";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(recusa)) << e.what();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", primeira}}),
              QStringLiteral("NAO"));
}

INSTANTIATE_TEST_SUITE_P(Casos, CompraComoChegouReabertaCasos,
                         testing::Values(TCasoReaberta{"CompraNaoBaixada", false},
                                         TCasoReaberta{"CompraBaixadaAntes", true}),
                         [](const testing::TestParamInfo<TCasoReaberta>& i) { return std::string(i.param.nome); });

// A batch tells the documents its checks refused (the NSU moves past them: no later query brings
// them), beside what it imported; one the service hands the company only as the carrier is no
// purchase of the shop's and is only logged.
TEST_F(CompraComoChegouLote, RecusasNoAvisoDoLote)
{
    TCompraNFeTeste devolucao;
    devolucao.nNF = 961;
    devolucao.finNFe = 4;
    devolucao.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
    TCompraNFeTeste transportada;
    transportada.nNF = 962;
    transportada.CNPJDestinatario = QString::fromLatin1(CNPJTransportadoraTeste);
    transportada.CNPJTransportadora = QString::fromLatin1(TestPki::CNPJ);
    transportada.Duplicatas = devolucao.Duplicatas;
    sefaz().enfileirar(SERVICO, Resposta::documento(RetDistDFeIntTeste(138, QStringLiteral("Documento(s) localizado(s)"),
                                                                       QStringLiteral("6"), QStringLiteral("6"),
                                                                       {{QStringLiteral("4"), QStringLiteral("procNFe_v4.00.xsd"),
                                                                         DocZipTeste(CompraNFeTeste(devolucao))},
                                                                        {QStringLiteral("5"), QStringLiteral("procNFe_v4.00.xsd"),
                                                                         DocZipTeste(CompraNFeTeste(transportada))},
                                                                        {QStringLiteral("6"), QStringLiteral("procNFe_v4.00.xsd"),
                                                                         DocZipTeste(semCobranca())}})
                                                        .toUtf8(),
                                                    "nfeDistDFeInteresseResult"));
    dist->DistrDFePorUltNSU();
    EXPECT_EQ(avisos,
              (QStringList{TDistribuicaoEntradaNFe::MensagemRecusadaNoLote(
                               QStringLiteral("000000000000004"),
                               TImportacaoNFeEntrada::MensagemNaoEntrada(ChaveCompraTeste(devolucao), true, QStringLiteral("4"))),
                           TImportacaoNFeEntrada::MensagemSemParcelas(QStringLiteral("932"), Currency(100))}))
        << avisos.join(u'\n').toStdString();
    bool logada = false;
    for (const QString& l : std::as_const(log))
        logada = logada || (l.contains(ChaveCompraTeste(transportada)) && l.contains(QStringLiteral("não importada")));
    EXPECT_TRUE(logada) << log.join(u'\n').toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 1);
}

} // namespace

namespace {

// A payable an older version reopened by reversing its payment after the supplier's cancellation
// (or kept before the kept mark existed): open, unmarked, its purchase cancelled, as that version
// left it. It is named with the keys that decide it; the settlement asks and a "no" pays nothing;
// "Manter Parcelas" keeps it (no longer named, paid as any payable); "Excluir" deletes it with
// the purchase.
struct TCasoReabertaAntiga
{
    const char* nome;
    bool manter;   // the purchase window's "Manter Parcelas"
    bool excluir;  // the purchase window's "Excluir"
    bool emParte;  // kept, then paid in part: its remainder is kept as it was
};
void PrintTo(const TCasoReabertaAntiga& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouReabertaAntiga : public CompraComoChegouDFe, public testing::WithParamInterface<TCasoReabertaAntiga>
{
};

TEST_P(CompraComoChegouReabertaAntiga, NomeadaComAsTeclasQueDecidem)
{
    const TCasoReabertaAntiga& caso = GetParam();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    const int codigo = importar(TOrdem::ArquivoAntesDoEvento);
    ASSERT_GT(codigo, 0);
    cancelar(TOrdem::ArquivoAntesDoEvento, "2");
    const int primeira = valorInteiro(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                                      {{"C", codigo}});
    // As the older version left it: open, without the mark.
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET CANCELADA_FORNECEDOR = 'NAO', MANTIDA_FORNECEDOR = NULL WHERE "
                            "CODIGO = :C"),
             {{"C", primeira}});

    const QList<TParcelaReaberta> reabertas = TTotalNotaCompras::ParcelasReabertas(dm.DBConexao);
    ASSERT_EQ(reabertas.size(), 1);
    EXPECT_EQ(reabertas.first().CODIGO, primeira);
    const QString texto = TTotalNotaCompras::MensagemParcelasReabertas(reabertas);
    // Each named with its company, code and name: the start-up runs before one is chosen.
    const QString razaoLoja = valor(QStringLiteral("SELECT TRIM(RAZAO_SOCIAL) FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
    ASSERT_FALSE(razaoLoja.isEmpty());
    for (const QString& nome : {QStringLiteral("001 (empresa 1 - %1, NF-e 931, compra %2, R$ 60,00)")
                                    .arg(razaoLoja, QString::number(codigo)),
                                QStringLiteral("entrando na empresa dela"),
                                QStringLiteral("\"Manter Parcelas\""), QStringLiteral("\"Excluir\"")})
        EXPECT_TRUE(texto.contains(nome)) << texto.toStdString();

    // Contas a Pagar asks before paying it; a "no" pays nothing.
    {
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(primeira));
        l.IniciarBaixa();
        l.ConfigurarDestino(0);
        tela.clear();
        tela.answer(true);
        tela.answer(false);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        EXPECT_FALSE(l.Baixar(foco));
        ASSERT_FALSE(tela.messages().isEmpty());
        EXPECT_TRUE(tela.messages().last().text.contains(texto)) << tela.messages().last().text.toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", primeira}}),
                  QStringLiteral("NAO"));
    }

    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    if (caso.manter) {
        const TResultadoBaixa r = baixa.ManterParcelas(codigo);
        ASSERT_TRUE(r.Ok) << (r.Avisos.isEmpty() ? std::string() : r.Avisos.first().Texto.toStdString());
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND "
                                              "MANTIDA_FORNECEDOR = 'SIM' AND CANCELADA_FORNECEDOR = 'NAO'"),
                               {{"C", codigo}}),
                  2);
        EXPECT_TRUE(TTotalNotaCompras::ParcelasReabertas(dm.DBConexao).isEmpty());
        int paga = primeira;
        if (caso.emParte) {
            // 20,00 of its 60,00 paid, the remainder of 40,00 left as a new payable; paid on the
            // document's day when it is ahead of the clock, as pagar does.
            Query data(dm.DBConexao, QStringLiteral("SELECT DATA FROM FIN_CTAPAGAR WHERE CODIGO = :C"));
            data.param(QStringLiteral("C")).setInteger(primeira);
            data.open();
            const QDate documento = data.eof() ? QDate() : data.field(0).asDateTime().date();
            data.close();
            const ScopedClock noDia(documento.isValid() && documento > relogio.now().date()
                                        ? QDateTime(documento, relogio.now().time())
                                        : relogio.now());
            TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
            ASSERT_TRUE(l.Abrir(primeira));
            l.IniciarBaixa();
            l.ConfigurarDestino(0);
            l.VALOR_PAGO = QStringLiteral("20,00");
            // "Deseja baixar?", the remainder's question, the drawer left below zero.
            for (int i = 0; i < 3; ++i)
                tela.answer(true);
            TCampoBaixa foco = TCampoBaixa::Nenhum;
            ASSERT_TRUE(l.Baixar(foco)) << (tela.messages().isEmpty() ? std::string()
                                                                        : tela.messages().last().text.toStdString());
            paga = valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE ID_TITULO_ORIGEM = :C"),
                                {{"C", primeira}});
            ASSERT_GT(paga, 0);
            EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VALOR FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", paga}}),
                      dinheiro("40"));
            EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(MANTIDA_FORNECEDOR, '-') || '/' || COALESCE(IDCOMPRA, 0) "
                                           "FROM FIN_CTAPAGAR WHERE CODIGO = :C"),
                            {{"C", paga}}),
                      QStringLiteral("SIM/%1").arg(codigo));
            // Never named again at start.
            EXPECT_TRUE(TTotalNotaCompras::ParcelasReabertas(dm.DBConexao).isEmpty());
        }
        // Paid as any payable: never asked about the supplier's cancellation again.
        tela.clear();
        pagar(paga);
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", paga}}),
                  QStringLiteral("SIM"));
        for (const auto& m : tela.messages())
            EXPECT_FALSE(m.text.contains(QStringLiteral("cancelada pelo fornecedor"))) << m.text.toStdString();
    }
    if (caso.excluir) {
        const TResultadoBaixa r = baixa.Excluir(codigo, 1);
        ASSERT_TRUE(r.Ok) << (r.Avisos.isEmpty() ? std::string() : r.Avisos.first().Texto.toStdString());
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"), {{"C", codigo}}), 0);
        EXPECT_TRUE(TTotalNotaCompras::ParcelasReabertas(dm.DBConexao).isEmpty());
    }
    if (!caso.manter && !caso.excluir) {
        // Nothing decided: still named, never changed.
        EXPECT_EQ(TTotalNotaCompras::ParcelasReabertas(dm.DBConexao).size(), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(CANCELADA_FORNECEDOR, 'NAO') || '/' || COALESCE(MANTIDA_FORNECEDOR, "
                                       "'-') FROM FIN_CTAPAGAR WHERE CODIGO = :C"),
                        {{"C", primeira}}),
                  QStringLiteral("NAO/-"));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, CompraComoChegouReabertaAntiga,
                         testing::Values(TCasoReabertaAntiga{"NadaDecidido", false, false, false},
                                         TCasoReabertaAntiga{"Mantida", true, false, false},
                                         TCasoReabertaAntiga{"MantidaPagaEmParte", true, false, true},
                                         TCasoReabertaAntiga{"Excluida", false, true, false}),
                         [](const testing::TestParamInfo<TCasoReabertaAntiga>& i) { return std::string(i.param.nome); });

} // namespace
