// A denied NF-e is never printed or mailed as authorised. The send's answer is lost and the
// authority had denied the document; the key query learns the denial (the wizard's "Alterar", or
// "F3 | Transmitir" again): the row is denied, the denial's protocol kept apart from the
// authorisation's, and the NF-e list's F7 and F9 on that row are refused with the reason,
// whatever an older version left in the authorisation's column. The DANFE of the row's document
// never shows the denial's number as a protocol of authorisation of use. Against the strict
// simulated authority, through the wizard's logic and the list's window.

#include <functional>

#include <QFile>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "tests/fiscal/emissao/TransmissaoNFeTeste.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/TestPki.h"

namespace {

class NFeFechadaUmaVezDenegada : public TransmissaoNFeTeste
{
protected:
    // The NF-e list as the office's administrator opens it, on tab `aba` with sale v's row chosen.
    QPointer<TFrmNotaFiscal> abrirLista(int aba, int v)
    {
        QPointer<TFrmNotaFiscal> lista = CriarFormulario<TFrmNotaFiscal>();
        lista->show();
        lista->TabSet1->setCurrentIndex(aba);
        for (int linha = 0; linha < lista->Linhas(); ++linha) {
            lista->DBGrid2->setCurrentIndex(lista->DBGrid2->model()->index(linha, 0));
            if (lista->CodigoSelecionado() == v)
                break;
        }
        return lista;
    }
    // The authority's protocol of the document numbered n (the denial's).
    QString protocoloDaSefaz(int n)
    {
        const QList<A::TDocumento> d = doNumero(n);
        return d.size() == 1 ? d[0].nProt : QString();
    }
};

} // namespace

TEST_F(NFeFechadaUmaVezDenegada, ImpressaoEEmailRecusadosNaLinhaDenegada)
{
    LocalSmtpServer servidor(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    configurarEmail(servidor);
    inserirUsuario(8, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
    modulo().FisNFeDANFeRL1().MostrarPreview = true;
    struct Caso
    {
        const char* nome;
        // How the key query is made: the wizard opened on the draft ("Alterar"), or F3 again.
        bool pelaAbertura;
        // The row as an older version left it: the denial's protocol in NFE_PROTOCOLOUSO.
        bool bancoAntigo;
    };
    const Caso casos[] = {
        {"Alterar", true, false},
        {"Transmitir de novo", false, false},
        {"linha de uma versão anterior", false, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        usuario.EncerrarSessao();
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
        tela.clear();
        const int v = venda(QStringLiteral("FPDINHEIRO"));
        // Processed and denied by the authority; its answer never arrives.
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        autoridade->queda(A::TQueda::ConexaoDerrubada, 1);
        EXPECT_EQ(transmitir(v), Fim::Falhou);
        autoridade->restabelecer();
        const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
        ASSERT_EQ(doNumero(numero).size(), 1);
        ASSERT_EQ(doNumero(numero)[0].cStat, 302);
        const QString denegacao = protocoloDaSefaz(numero);
        ASSERT_FALSE(denegacao.isEmpty());

        tela.clear();
        if (caso.pelaAbertura) {
            TFrmCadNFeLogica assistente(dm.DBConexao);
            assistente.AbrirNFe(v);
            EXPECT_FALSE(assistente.SomenteLeitura().isEmpty());
        } else {
            EXPECT_EQ(transmitir(v), Fim::Falhou);
        }
        EXPECT_TRUE(mostrou(QStringLiteral("denegada"))) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO"));
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("302"));
        // The denial's protocol is kept as a denial's, never as an authorisation of use.
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), QString());
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLO_DENEGACAO")), denegacao);
        EXPECT_TRUE(caixaDaVenda(v).isEmpty());
        EXPECT_EQ(doNumero(numero).size(), 1) << "nothing sent again";
        if (caso.bancoAntigo)
            executar(QStringLiteral("UPDATE VENDAS SET NFE_PROTOCOLOUSO = NFE_PROTOCOLO_DENEGACAO, "
                                    "NFE_PROTOCOLO_DENEGACAO = NULL WHERE CODIGO = :V"),
                     {{"V", v}});

        // F7 and F9 on the row of the "Denegada" tab, which offers neither: the keys do nothing
        // there, and their actions, run anyway, refuse it; the tab of the authorised ones does not
        // list it.
        usuario.EncerrarSessao();
        usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
        for (const int aba : {5, 1}) {
            SCOPED_TRACE(aba);
            QPointer<TFrmNotaFiscal> lista = abrirLista(aba, v);
            if (aba == 1) {
                // Listed only where a denied NF-e belongs.
                EXPECT_NE(lista->CodigoSelecionado(), v);
                lista->close();
                continue;
            }
            ASSERT_EQ(lista->CodigoSelecionado(), v);
            const QModelIndex linha = lista->DBGrid2->currentIndex();
            if (!caso.bancoAntigo) {
                EXPECT_EQ(lista->DBGrid2->model()->index(linha.row(), 5).data().toString(), QString())
                    << "no protocol of authorisation in the list";
            }
            const int enviadas = static_cast<int>(servidor.messages().size());
            const int impressas = static_cast<int>(previa.shown().size());
            const struct
            {
                Qt::Key tecla;
                QWidget* painel;
                void (TFrmNotaFiscal::*acao)();
            } teclas[] = {{Qt::Key_F7, lista->pnImprimir, &TFrmNotaFiscal::BtnImprimirClick},
                          {Qt::Key_F9, lista->pnEmail, &TFrmNotaFiscal::BtnEmailClick}};
            for (const auto& t : teclas) {
                EXPECT_FALSE(t.painel->isEnabled());
                tela.clear();
                QTest::keyClick(lista->edtLoc, t.tecla);
                EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(u'\n').toStdString();
                ((*lista).*(t.acao))();
                ASSERT_EQ(mostradas().size(), 1) << mostradas().join(u'\n').toStdString();
                EXPECT_TRUE(mostradas()[0].contains(QStringLiteral("A NF-e %1 foi denegada pela SEFAZ").arg(numero)))
                    << mostradas()[0].toStdString();
                EXPECT_TRUE(mostradas()[0].contains(QStringLiteral("não pode ser impressa nem enviada por e-mail")));
            }
            EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas);
            EXPECT_EQ(static_cast<int>(servidor.messages().size()), enviadas);
            lista->close();
        }

        // The document itself, printed by whoever asks: the DANFE refuses a denied one, with the
        // denial's number in its protocol or as the row's column gives it.
        TFisNFe& nfe = modulo().FisNFe1();
        nfe.NotasFiscais().Clear();
        ASSERT_TRUE(nfe.NotasFiscais().LoadFromFile(coluna(v, QStringLiteral("NFE_ARQUIVO"))));
        TNFe& documento = nfe.NotasFiscais().Items(0).NFe();
        documento.procNFe.cStat = 302;
        documento.procNFe.nProt = denegacao;
        modulo().ConfigurarDANFEParaImpressao();
        const int impressas = static_cast<int>(previa.shown().size());
        try {
            nfe.NotasFiscais().Imprimir();
            ADD_FAILURE() << "a denied document was printed";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("denegada pela SEFAZ"))) << e.what();
        }
        EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas);
        nfe.NotasFiscais().Clear();
    }
}
