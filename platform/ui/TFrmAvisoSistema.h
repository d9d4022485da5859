#pragma once

// The program's own message dialog: borderless, 500 x 300, centred, with a coloured accent by
// message kind and buttons answered with Enter and Esc. Created for one message, shown modally
// and freed by the caller, which reads bRespostaMSG afterwards.

#include <QDialog>

#include "platform/ui/TFrmAvisoSistemaLogica.h"

class QFrame;
class QLabel;
class QToolButton;

class TFrmAvisoSistema : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmAvisoSistema(QWidget* parent = nullptr);

    // The answer: True after the confirm button, False otherwise.
    bool bRespostaMSG = false;
    QString sTituloJanela;
    QString sTituloMensagem;
    QString sMSG;
    QString sCaminhoIcone;
    QString sTipo;

    // Applies texts, buttons and colours from the fields above; showing the dialog does it too.
    void AplicarConfiguracao();

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Confirmar();
    void Cancelar();
    bool TratarTecla(int tecla);
    void Centralizar();

    TFrmAvisoSistemaLogica FLogica;
    QFrame* pnl_Topo;
    QLabel* Label1;
    QFrame* pnl_LinhaTopo;
    QFrame* pnl_fundo;
    QLabel* img_confirmacao;
    QLabel* lbl_Pergunta;
    QLabel* lbl_Texto;
    QFrame* pnl_botoes;
    QFrame* pnl_cancelar;
    QToolButton* btn_Cancela;
    QFrame* pnl_confirmar;
    QToolButton* btn_Confirma;
};
