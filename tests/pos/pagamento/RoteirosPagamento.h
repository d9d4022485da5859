#pragma once

// Three payments of the test sale (PagamentoTeste: 100,00, customer 50) typed on the payment
// screen and its dialogs by keyboard alone, shared by the offscreen and the Xvfb tests. With a
// folder, the screen, the instalment dialog and the PIX window are saved there as pictures.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "pos/pagamento/TFrmPgtoPDV.h"
#include "tests/support/RoteiroModal.h"

namespace RoteirosPagamento {

template <class T>
T* Filho(QWidget* janela, const char* nome)
{
    T* w = janela->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

inline void Foto(QWidget* janela, const QString& pasta, const char* arquivo)
{
    if (pasta.isEmpty())
        return;
    QDir().mkpath(pasta);
    QCoreApplication::processEvents();
    EXPECT_TRUE(janela->grab().save(QDir(pasta).filePath(QString::fromLatin1(arquivo))));
}

// The amount dialog: the amount typed and Enter.
inline void Valor(RoteiroModal& roteiro, const char* valor)
{
    roteiro.esperar(QStringLiteral("FrmRecebimento"), [valor](QWidget* janela) {
        auto* edit = Filho<QLineEdit>(janela, "EditValor");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(valor));
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// F1 30,00 cash, F2 70,00 debit on the first debit method with NSU 555, then F5.
inline void DinheiroEDebito(RoteiroModal& roteiro, TFrmPgtoPDV& tela, const QString& pasta = {})
{
    Valor(roteiro, "30");
    Valor(roteiro, "70");
    roteiro.esperar(QStringLiteral("FrmGerarParcelaCartao"), [](QWidget* janela) {
        auto* forma = Filho<QComboBox>(janela, "cbFormaPagto");
        forma->setFocus();
        QTest::keyClick(forma, Qt::Key_Down);
        QTest::keyClick(forma, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* nsu = Filho<QLineEdit>(janela, "EditNSU");
        EXPECT_EQ(QApplication::focusWidget(), nsu);
        QTest::keyClicks(nsu, QStringLiteral("555"));
        QTest::keyClick(nsu, Qt::Key_F3);
        EXPECT_EQ(Filho<QTableWidget>(janela, "GridFatura")->rowCount(), 1);
        QTest::keyClick(nsu, Qt::Key_F5);
    });
    QTest::keyClick(&tela, Qt::Key_F1);
    QTest::keyClick(&tela, Qt::Key_F2);
    Foto(&tela, pasta, "pagamento.png");
    QTest::keyClick(&tela, Qt::Key_F5);
}

// F6 a cheque of 40,00, F4 the rest in instalments of method `forma` typed in its code edit, F5.
inline void ParcelasECheque(RoteiroModal& roteiro, TFrmPgtoPDV& tela, int forma, const QString& pasta = {})
{
    roteiro.esperar(QStringLiteral("FrmReceberChequePDV"), [](QWidget* janela) {
        auto* banco = Filho<QLineEdit>(janela, "EditBanco");
        banco->setFocus();
        for (const char* texto : {"341", "0001", "12345-6", "000123", "MARIA DA SILVA"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(texto));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);   // the due date as it stands
        auto* valor = Filho<QLineEdit>(janela, "EditValor");
        EXPECT_EQ(QApplication::focusWidget(), valor);
        QTest::keyClicks(valor, QStringLiteral("40"));
        QTest::keyClick(valor, Qt::Key_Return);
        EXPECT_EQ(Filho<QTableWidget>(janela, "GridCheques")->rowCount(), 1);
        QTest::keyClick(valor, Qt::Key_F5);
    });
    roteiro.esperar(QStringLiteral("FrmGeraParcelasPDV"), [forma, pasta](QWidget* janela) {
        auto* codigo = Filho<TEditCodigoPesquisa>(janela, "EditFormaPagto")->CaixaCodigo();
        codigo->setFocus();
        QTest::keyClicks(codigo, QString::number(forma));
        QTest::keyClick(codigo, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        EXPECT_EQ(Filho<QTableWidget>(janela, "GridParcelas")->rowCount(), 3);
        Foto(janela, pasta, "parcelas.png");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    });
    QTest::keyClick(&tela, Qt::Key_F6);
    QTest::keyClick(&tela, Qt::Key_F4);
    QTest::keyClick(&tela, Qt::Key_F5);
}

// F7 100,00 by PIX, confirmed with F5 on the PIX window; gives the payload shown.
inline QString PIX(RoteiroModal& roteiro, TFrmPgtoPDV& tela, const QString& pasta = {})
{
    QString payload;
    Valor(roteiro, "100");
    roteiro.esperar(QStringLiteral("FrmPagamentoPIXPDV"), [&payload, pasta](QWidget* janela) {
        payload = Filho<QPlainTextEdit>(janela, "mQRE")->toPlainText();
        Foto(janela, pasta, "pix.png");
        QTest::keyClick(janela, Qt::Key_F5);
    });
    QTest::keyClick(&tela, Qt::Key_F7);
    return payload;
}

} // namespace RoteirosPagamento
