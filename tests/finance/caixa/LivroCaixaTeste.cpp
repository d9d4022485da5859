/*
 * Sets up the cash book tests and writes their data. SetUp adds a second company and two terminals
 * of company 1, makes "T1" active, and puts closures over the four Dialogo members in place of the
 * register dialogs. TearDown deletes the window and runs pending deferred deletions before it
 * restores the dialogs. The helpers write CAIXA, CAIXA_MOVIMENTO, VENDAS and VENDAS_ITENS rows
 * directly: movements go through GravarComCaixaAberto, and sales are inserted open and then moved
 * to their final state with SituacaoDeTeste::Levar.
 */
#include "tests/finance/caixa/LivroCaixaTeste.h"

#include <QApplication>

#include "finance/FormulariosFinanceiro.h"
#include "platform/db/QueryModel.h"
#include "tests/support/HistoricoCaixa.h"
#include "tests/support/SituacaoDeTeste.h"

void LivroCaixa::SetUp()
{
    CadastrosFinanceiros::SetUp();
    inserirEmpresa(2, QStringLiteral("FILIAL"), QStringLiteral("11222333000262"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME) VALUES (1, 'T1')"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME) VALUES (1, 'T2')"));
    // Reloaded after the two INSERTs so the company's terminal list holds T1 and T2 before one of
    // them is made active.
    empresa.RecarregarTerminais();
    empresa.DefinirTerminalAtivo(QStringLiteral("T1"));
    // For one Dialogo, builds a callable that counts the call, runs postar if one is set, and
    // returns the scripted resposta. It captures the member by reference, so the fixture must
    // outlive the installed dialogs; TearDown clears them.
    const auto chamar = [](Dialogo& d) {
        return [&d] {
            ++d.vezes;
            if (d.postar)
                d.postar();
            return d.resposta;
        };
    };
    DefinirDialogosCaixa({chamar(abrirCaixa), chamar(fecharCaixa), chamar(sangria), chamar(suprimento)});
}

void LivroCaixa::TearDown()
{
    // livro is a QPointer, so data() is null if no window was opened or it was already destroyed,
    // and deleting null does nothing.
    delete livro.data();
    // Runs deleteLater requests still queued, so objects the window scheduled are gone before the
    // base fixture tears down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DefinirDialogosCaixa({});
    CadastrosFinanceiros::TearDown();
}

void LivroCaixa::caixa(int id, int numeroEmpresa, int usuario, const QString& terminal, const QString& status,
                       const QString& data)
{
    // :U is bound to both ID_USUARIO and ID_VENDEDOR, and the opening hour is always 08:00:00; an
    // empty data binds a null QVariant, so DATA_ABRE_CAIXA is NULL.
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS, "
                            "DATA_ABRE_CAIXA, HORA_ABRE_CAIXA) VALUES (:I, :E, :U, :U, :T, :S, :D, '08:00:00')"),
             {{"I", id}, {"E", numeroEmpresa}, {"U", usuario}, {"T", terminal}, {"S", status},
              {"D", data.isEmpty() ? QVariant() : QVariant(data)}});
}

void LivroCaixa::movimento(int idCaixa, const char* tipo, const char* especie, const char* credito, const char* debito,
                           int numeroEmpresa, const QString& data)
{
    // A movement is a credit when its credit text parses to a non-zero amount: credito "0" with
    // debito "500,00" gives DC = DEBITO.
    const bool ehCredito = Currency::fromText(QString::fromLatin1(credito)) != Currency();
    GravarComCaixaAberto(dm.DBConexao, idCaixa, [&] {
    // HISTORICO joins tipo and especie with a space, e.g. "VENDA DINHEIRO".
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC, "
                            "VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO) VALUES (:C, :E, :DT, :T, :ES, :DC, :VC, :VD, "
                            ":H, 'SIM')"),
             {{"C", idCaixa},
              {"E", numeroEmpresa},
              {"DT", data},
              {"T", QString::fromLatin1(tipo)},
              {"ES", QString::fromLatin1(especie)},
              {"DC", ehCredito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO")},
              {"VC", QVariant::fromValue(Currency::fromText(QString::fromLatin1(credito)))},
              {"VD", QVariant::fromValue(Currency::fromText(QString::fromLatin1(debito)))},
              {"H", QString::fromLatin1(tipo) + u' ' + QString::fromLatin1(especie)}});
    });
}

int LivroCaixa::venda(int idCaixa, const QString& status, const QString& emissao, const char* total,
                      const QStringList& itens)
{
    // With the columns the program writes beside each state: a non-fiscal sale invoiced (or open)
    // with nothing sent, an NFC-e sent, an NF-e closed with its authorisation. Its items are rung
    // up while it is open (an NF-e in the wizard); then it takes its state through the program's
    // moves.
    const QString tipo = status == u"FECHADO" ? QStringLiteral("NFE")
                         : status == u"TRANSMITIDO" ? QStringLiteral("NFCE")
                                                    : QStringLiteral("PDV");
    // Every sale starts ABERTO with NFE_TRANSMITIDO 'NAO' in company 1, whatever the final status.
    // FECHADO maps to NFE, TRANSMITIDO to NFCE, and any other status to PDV.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, ID_CAIXA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO, "
                            "TOTAL_NF) VALUES (1, :C, 'ABERTO', 'SAIDA', 'NAO', :TIPO, :D, :T)"),
             {{"C", idCaixa}, {"TIPO", tipo}, {"D", emissao.isEmpty() ? QVariant() : QVariant(emissao)},
              {"T", QVariant::fromValue(Currency::fromText(QString::fromLatin1(total)))}});
    // Takes the new sale's code as the highest CODIGO, so it relies on each inserted sale getting
    // a larger code.
    const int v = valor(QStringLiteral("SELECT MAX(CODIGO) FROM VENDAS")).toInt();
    int numero = 0;
    // Items are numbered from 1 in list order; an empty list inserts none.
    for (const QString& descricao : itens)
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, DESCRICAO) VALUES (:C, :I, 1, :D)"),
                 {{"C", v}, {"I", ++numero}, {"D", descricao}});
    // Final columns: NFE_TRANSMITIDO is SIM for NFCE and NFE, and NAO for PDV.
    SituacaoDeTeste::TColunas estado{{QStringLiteral("STATUS"), status, {}},
                                     {QStringLiteral("NFE_TRANSMITIDO"),
                                      tipo == u"PDV" ? QStringLiteral("NAO") : QStringLiteral("SIM"), {}}};
    if (tipo == u"NFE")
        estado.append({QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}});
    SituacaoDeTeste::Levar(dm.DBConexao, v, estado);
    return v;
}

void LivroCaixa::entrarComoBalcao(bool tudo)
{
    inserirUsuario(5, QStringLiteral("BALCAO"), QStringLiteral("OPERADOR"), 1);
    const QString sim = tudo ? QStringLiteral("SIM") : QStringLiteral("NAO");
    // Grants on the FrmCaixa form only: viewing always SIM, editing and deleting always NAO, and
    // inserting and printing follow tudo.
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, PERMISSAO_VISUALIZAR, "
                            "PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR, PERMISSAO_IMPRIMIR) "
                            "SELECT 5, IDFORMULARIO, 1, 'SIM', :P, 'NAO', 'NAO', :P FROM FORMULARIO "
                            "WHERE NOME_FORMULARIO = 'FrmCaixa'"),
             {{"P", sim}});
    // Requires exactly one FrmCaixa row in FORMULARIO. A failed ASSERT here returns only from this
    // helper, not from the calling test.
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5")), QStringLiteral("1"));
    usuario.EncerrarSessao();
    usuario.IniciarSessao(5, QStringLiteral("BALCAO"), QStringLiteral("balcao"));
}

TFrmCaixa* LivroCaixa::abrirJanela()
{
    // Kept in livro so TearDown can delete it.
    auto* j = static_cast<TFrmCaixa*>(CriarFrmCaixa(nullptr));
    livro = j;
    j->show();
    // Making it the active window lets the keyboard tests send keys to its focused widget.
    QApplication::setActiveWindow(j);
    j->activateWindow();
    return j;
}

QString LivroCaixa::caixas(const TTextosTotaisCaixa& t)
{
    // Joins in the fixed order Cartao, Cheque, Dinheiro, Credito, Debito, Saldo, separated by '|'.
    return QStringList{t.Cartao, t.Cheque, t.Dinheiro, t.Credito, t.Debito, t.Saldo}.join(u'|');
}

QStringList LivroCaixa::coluna(const QueryModel& m, const QString& nome)
{
    QStringList r;
    // One string per row, in the model's row order; an empty model gives an empty list.
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.field(i, nome).asString();
    return r;
}
