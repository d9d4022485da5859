// A shop run with cashiers, through its windows offscreen on the fiscal test shop: the first
// start's administrator logs in through the login window and makes two cashiers in "Usuários"
// by keyboard, granting them the categories of their windows and taking "Imprimir" from the
// second; each cashier logs in through the login window and, in the windows the main window
// would open for him, reprints a receipt (F6 of "Manutenção NFC-e"), prints the cash summary
// ("Imprimir" of "Movimento de Caixa") and e-mails an NF-e (F9 of "Emissão de NF-e") to a local
// SMTP server; the second is refused each with the window's own message.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "admin/FormulariosAdmin.h"
#include "admin/usuarios/TFrmCadUsuario.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "core/TInfFile.h"
#include "core/TPrimeiroAdministrador.h"
#include "core/TSistemaMensagens.h"
#include "core/TfrmLogin.h"
#include "core/usuarios/TPermissoesUsuario.h"
#include "finance/FormulariosFinanceiro.h"
#include "finance/caixa/TFrmCaixa.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/QueryModel.h"
#include "platform/net/TFisMail.h"
#include "platform/paths/DataRoot.h"
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "tests/support/GravadorRecibo.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/TestPki.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

class OperadorDeCaixaJanelas : public NotasEmitidasTeste
{
protected:
    void SetUp() override { TSenhaUsuario::DefinirIteracoes(1000); }
    void TearDown() override
    {
        delete usuarios.data();
        TSenhaUsuario::DefinirIteracoes(0);
    }

    // The messages shown, without the user's name the message service puts in front.
    QStringList textos() const
    {
        QStringList r;
        for (const RecordingPresenter::Call& c : tela.messages()) {
            const QString prefixo = TSistemaMensagens::PrefixarUsuario(QString());
            r.append(c.text.startsWith(prefixo) ? c.text.mid(prefixo.size()) : c.text);
        }
        return r;
    }

    // The login window by keyboard; true when it closed with OK.
    bool entrar(const QString& login, const QString& senha)
    {
        TInfFile ini(DataRoot::path(QStringLiteral("config.ini")));
        TfrmLogin j(dm.DBConexao, ini);
        j.show();
        QApplication::setActiveWindow(&j);
        j.cbxEmpresa->setCurrentIndex(j.cbxEmpresa->findData(1));
        j.edtUsuario->setFocus();
        QTest::keyClicks(j.edtUsuario, login);
        QTest::keyClick(j.edtUsuario, Qt::Key_Return);
        QTest::keyClicks(j.edtSenha, senha);
        QTest::keyClick(j.edtSenha, Qt::Key_Return);
        return j.result() == QDialog::Accepted;
    }

    void tecla(Qt::Key k)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : usuarios.data(), k);
        QCoreApplication::processEvents();
    }

    // "Usuários": a new user by keyboard (F2, name, login, the password twice, F5), then F3 on
    // it and Enter on each category named, answered Yes; the user stays being edited. Its CODIGO.
    int cadastrarOperador(const QString& nome, const QString& login, const QString& senha, const QStringList& categorias)
    {
        if (!usuarios) {
            usuarios = static_cast<TFrmCadUsuario*>(CriarFrmCadUsuario(nullptr));
            usuarios->show();
            QApplication::setActiveWindow(usuarios);
        }
        // The user edited before is saved first (F5), back to the list.
        if (usuarios->EstadoAtual() != TEstadoFormulario::efNavegacao)
            tecla(Qt::Key_F5);
        usuarios->JvDBGrid1->setFocus();
        tecla(Qt::Key_F2);
        EXPECT_EQ(usuarios->EstadoAtual(), TEstadoFormulario::efInclusao);
        usuarios->EditNome->setFocus();
        QTest::keyClicks(usuarios->EditNome, nome);
        QTest::keyClicks(usuarios->EditUsuario, login);
        QTest::keyClicks(usuarios->EditSenha, senha);
        QTest::keyClicks(usuarios->EditSenhaConfirma, senha);
        tecla(Qt::Key_F5);
        const int codigo =
            valor(QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE UPPER(USERNAME) = UPPER(:U)"), {{"U", login}}).toInt();
        EXPECT_GT(codigo, 0) << textos().join(u'|').toStdString();
        EditBuffer& b = *usuarios->QryCadastro;
        for (int i = 0; i < b.rowCount(); ++i) {
            b.setCurrentRow(i);
            if (b.field(QStringLiteral("CODIGO")).asInteger() == codigo)
                break;
        }
        usuarios->JvDBGrid1->setFocus();
        tecla(Qt::Key_F3);
        for (const QString& categoria : categorias) {
            const auto nos = usuarios->TreeViewPermissoes->findItems(TPermissoesUsuario::TextoCategoria(categoria),
                                                                     Qt::MatchExactly);
            EXPECT_EQ(nos.size(), 1) << categoria.toStdString();
            if (nos.isEmpty())
                continue;
            usuarios->TreeViewPermissoes->setCurrentItem(nos.first());
            usuarios->TreeViewPermissoes->setFocus();
            tela.answer(true);
            QTest::keyClick(usuarios->TreeViewPermissoes, Qt::Key_Return);
        }
        return codigo;
    }

    // Space on the right (1 to 9) of the window titled so, in the tree of the user being edited.
    void alternar(const QString& titulo, int direito)
    {
        const auto nos = usuarios->TreeViewPermissoes->findItems(TPermissoesUsuario::TextoJanela(titulo),
                                                                 Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(nos.size(), 1) << titulo.toStdString();
        usuarios->TreeViewPermissoes->setCurrentItem(nos.first()->child(direito - 1));
        usuarios->TreeViewPermissoes->setFocus();
        QTest::keyClick(usuarios->TreeViewPermissoes, Qt::Key_Space);
    }

    struct Resultado
    {
        QStringList recibos;      // each receipt's text, in order
        int emails = 0;
        QStringList mensagens;
    };

    // What the logged-in user gets from the three windows, each opened as the main window opens
    // it (after its view right) and acted on by its own key.
    Resultado operar(int recibo, int nfe, LocalSmtpServer& servidor)
    {
        Resultado r;
        GravadorRecibo gravador;
        const int emailsAntes = static_cast<int>(servidor.messages().size());
        tela.clear();
        for (const char* codigo : {"FrmManutencaoNFCe", "FrmCaixa", "FrmNotaFiscal"})
            EXPECT_TRUE(TfrmUniversal::TemPermissaoCodigo(QLatin1String(codigo), QStringLiteral("VISUALIZAR"))) << codigo;
        {
            std::unique_ptr<TfrmUniversal> janela(CriarFrmManutencaoNFCe(nullptr));
            auto* lista = dynamic_cast<TFrmManutencaoNFCe*>(janela.get());
            janela->show();
            QCoreApplication::processEvents();
            // A non-fiscal receipt is listed under its own tab.
            auto* abas = janela->findChild<QTabBar*>(QStringLiteral("TabSet1"));
            abas->setCurrentIndex(TFiltroVendasNFCe::Abas().indexOf(QStringLiteral("Sem Documento Fiscal")));
            QCoreApplication::processEvents();
            auto* grade = janela->findChild<QTableView*>(QStringLiteral("DBGridVendas"));
            const int linha = lista->Vendas().rowOfKey(recibo);
            EXPECT_GE(linha, 0);
            grade->setCurrentIndex(lista->Vendas().index(linha, 0));
            grade->setFocus();
            QTest::keyClick(grade, Qt::Key_F6);
        }
        {
            QPointer<TFrmCaixa> janela = static_cast<TFrmCaixa*>(CriarFrmCaixa(nullptr));
            janela->show();
            QApplication::setActiveWindow(janela);
            janela->BtnImprimirCaixa->setFocus();
            QTest::keyClick(janela->BtnImprimirCaixa, Qt::Key_Space);
            delete janela.data();
        }
        {
            QPointer<TFrmNotaFiscal> janela = CriarFormulario<TFrmNotaFiscal>();
            janela->show();
            janela->TabSet1->setCurrentIndex(1);
            EXPECT_EQ(janela->CodigoSelecionado(), nfe);
            QTest::keyClick(janela->edtLoc, Qt::Key_F9);
            delete janela.data();
        }
        for (const GravadorRecibo::Recibo& g : gravador.recibos)
            r.recibos << g.texto.join(u'\n');
        r.emails = static_cast<int>(servidor.messages().size()) - emailsAntes;
        r.mensagens = textos();
        return r;
    }

    QPointer<TFrmCadUsuario> usuarios;
};

TEST_F(OperadorDeCaixaJanelas, ACashierMadeInUsuariosReprintsPrintsTheSummaryAndEmailsAnNFeAndOneWithoutPrintIsRefused)
{
    LocalSmtpServer servidor{TestPki::instance()};
    montarNotas();
    empresaColunas({{QStringLiteral("EMAIL_SMTPHOST"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("EMAIL_SMTPPORTA"), int(servidor.port())},
                    {QStringLiteral("EMAIL_USUARIO"), QStringLiteral("loja@exemplo.com.br")},
                    {QStringLiteral("EMAIL_NOME"), QStringLiteral("Loja Modelo")}});
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET EMAIL = 'cliente@exemplo.com.br' WHERE CODIGO = :C"), {{"C", cliente()}});
    modulo().FisMail1().setCaFile(TestPki::instance().caPem());
    const int nfe = emitir(871);
    // A non-fiscal counter, and a sale concluded on its register.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAOFISCAL' WHERE EMPRESA = 1 AND NOME = 'CAIXA-01'"));
    empresa.RecarregarTerminais();
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    const int recibo = inserirVenda();
    inserirItem(recibo, 1, produtoEstoque(),
                {{"QUANTIDADE", moeda("2")}, {"VLR_UNIT", moeda("10")}, {"VLR_TOTAL", moeda("20")}});
    SituacaoDeTeste::Levar(dm.DBConexao, recibo,
                           {{QStringLiteral("TIPO_NF"), QStringLiteral("PDV"), {}},
                            {QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                            {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                            {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("A"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}},
                            {QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date())), {}},
                            {QStringLiteral("HORA"), {}, QStringLiteral("'10:00:00'")},
                            {QStringLiteral("QTDE_PRODUTOS"), 2, {}},
                            {QStringLiteral("VALOR_PRODUTOS"), 20, {}},
                            {QStringLiteral("TOTAL_NF"), 20, {}},
                            {QStringLiteral("VALORRECEBIDO"), 20, {}},
                            {QStringLiteral("VALORDINHEIRO"), 20, {}},
                            {QStringLiteral("ID_CAIXA"), caixa(), {}}});

    // The administrator of the first start logs in and makes the two cashiers.
    TPrimeiroAdministrador primeiro;
    primeiro.Nome = QStringLiteral("Jorge Lima");
    primeiro.Usuario = QStringLiteral("jorge");
    primeiro.Senha = primeiro.ConfirmaSenha = QStringLiteral("Balcao 2026");
    ASSERT_TRUE(primeiro.Validar().isEmpty());
    primeiro.Gravar(dm.DBConexao);
    ASSERT_TRUE(entrar(QStringLiteral("jorge"), QStringLiteral("Balcao 2026"))) << textos().join(u'|').toStdString();
    ASSERT_TRUE(usuario.EhAdministrador());
    const QStringList categorias{QStringLiteral("Fiscal"), QStringLiteral("Financeiro")};
    const int carla = cadastrarOperador(QStringLiteral("Carla Souza"), QStringLiteral("carla"), QStringLiteral("caixa1"), categorias);
    const int davi = cadastrarOperador(QStringLiteral("Davi Lima"), QStringLiteral("davi"), QStringLiteral("Caixa2"), categorias);
    for (const char* titulo : {"Manutenção NFC-e", "Movimento de Caixa", "Emissão de NF-e"})
        alternar(QString::fromUtf8(titulo), 5);
    tecla(Qt::Key_F5);
    delete usuarios.data();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO P JOIN FORMULARIO F ON F.IDFORMULARIO = "
                                   "P.IDFORMULARIO WHERE P.IDUSUARIO = :U AND P.PERMISSAO_IMPRIMIR = 'SIM' AND "
                                   "F.NOME_FORMULARIO IN ('FrmManutencaoNFCe', 'FrmCaixa', 'FrmNotaFiscal')"),
                    {{"U", davi}}),
              QStringLiteral("0"));

    // Carla, on her own register.
    executar(QStringLiteral("UPDATE CAIXA SET ID_USUARIO = :U WHERE ID = :C"), {{"U", carla}, {"C", caixa()}});
    ASSERT_TRUE(entrar(QStringLiteral("carla"), QStringLiteral("caixa1"))) << textos().join(u'|').toStdString();
    ASSERT_FALSE(usuario.EhAdministrador());
    const Resultado daCarla = operar(recibo, nfe, servidor);
    EXPECT_TRUE(daCarla.mensagens.isEmpty()) << daCarla.mensagens.join(u'|').toStdString();
    ASSERT_EQ(daCarla.recibos.size(), 2);
    EXPECT_TRUE(daCarla.recibos[0].contains(QStringLiteral("COMPROVANTE DE VENDA: ") + QString::number(recibo)))
        << daCarla.recibos[0].toStdString();
    EXPECT_TRUE(daCarla.recibos[1].contains(QStringLiteral("TOTAL DA GAVETA"))) << daCarla.recibos[1].toStdString();
    EXPECT_EQ(daCarla.emails, 1);
    ASSERT_FALSE(servidor.messages().isEmpty());
    EXPECT_EQ(servidor.messages().last().rcptTo, QList<QByteArray>{"cliente@exemplo.com.br"});

    // Davi, without "Imprimir": each window refuses with its own message; nothing printed or sent.
    executar(QStringLiteral("UPDATE CAIXA SET ID_USUARIO = :U WHERE ID = :C"), {{"U", davi}, {"C", caixa()}});
    ASSERT_TRUE(entrar(QStringLiteral("davi"), QStringLiteral("Caixa2"))) << textos().join(u'|').toStdString();
    const Resultado doDavi = operar(recibo, nfe, servidor);
    EXPECT_TRUE(doDavi.recibos.isEmpty());
    EXPECT_EQ(doDavi.emails, 0);
    EXPECT_EQ(doDavi.mensagens, (QStringList{QStringLiteral("Você não tem permissão para executar esta operação."),
                                             QStringLiteral("Você não tem permissão para imprimir."),
                                             QStringLiteral("Você não tem permissão para enviar NF-e por e-mail.")}));
}

} // namespace
