/*
 * Gives each finance-register test a company with its CNPJ and a logged-in administrator. It also
 * provides helpers that drive the open window held in janela: searching by text and status tab,
 * reading a column of the listed rows, and sending keys to the focused widget. textos strips the
 * user's greeting from each recorded message, so tests compare the message bodies alone.
 */
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

#include "platform/db/EditBuffer.h"

void CadastrosFinanceiros::SetUp()
{
    inserirEmpresa(1, QStringLiteral("MATRIZ"), QStringLiteral("11222333000181"));
    inserirUsuario(1, QStringLiteral("DONO"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(1, QStringLiteral("DONO"), QStringLiteral("dono"));
    // The session and active company must exist before any window opens.
    empresa.DefinirEmpresaAtiva(1);
}

void CadastrosFinanceiros::TearDown()
{
    delete janela.data();
    // Flushes deferred deletes, so a window closed with deleteLater is gone before the next test
    // starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CadastrosFinanceiros::pesquisar(const QString& texto, int aba)
{
    janela->TabSet1->setCurrentIndex(aba);
    // An empty search puts "%" in the edit and then clears it, so the edit goes through a change
    // even when it was already empty.
    janela->EditPesq->setText(texto.isEmpty() ? QStringLiteral("%") : texto);
    if (texto.isEmpty())
        janela->EditPesq->clear();
    janela->Localizar();
}

QStringList CadastrosFinanceiros::lista(const QString& coluna)
{
    QStringList r;
    QueryModel& m = janela->QryCadastro->model();
    const int c = m.columnIndex(coluna);
    for (int i = 0; i < m.rowCount(); ++i)
        r.append(m.data(m.index(i, c)).toString());
    return r;
}

void CadastrosFinanceiros::tecla(Qt::Key k, Qt::KeyboardModifiers m)
{
    QWidget* foco = QApplication::focusWidget();
    // With no focused widget, keys go to the window itself.
    QTest::keyClick(foco ? foco : janela.data(), k, m);
    // A cell editor commits through the event loop.
    QCoreApplication::processEvents();
}

void CadastrosFinanceiros::digitar(const QString& texto)
{
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClicks(foco ? foco : janela.data(), texto);
}

QStringList CadastrosFinanceiros::textos() const
{
    QStringList r;
    // Messages open with the user's name on a line of its own.
    const QString saudacao = QStringLiteral("DONO, \r\n");
    for (const RecordingPresenter::Call& c : tela.messages())
        r.append(c.text.startsWith(saudacao) ? c.text.mid(saudacao.size()) : c.text);
    return r;
}

bool CadastrosFinanceiros::disse(const QString& texto) const
{
    for (const QString& t : textos())
        if (t.contains(texto))
            return true;
    return false;
}
