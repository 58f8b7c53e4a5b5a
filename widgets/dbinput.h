#pragma once

#include "widgets/nicewindow.h"
#include "core/profilestream.h"

class PopUpWidget;
class Ui_DbInput;

// The modal editor of one connection profile: name, service kind, 1C tariff,
// address, login and password. It stores nothing: the caller fills it with
// setProfile, runs exec() and reads getProfile after an accept. "Сохранить"
// stays disabled while the name or the address is blank.
class DbInput : public NiceWindow
{
    Q_OBJECT
public:
    explicit DbInput(QWidget *parent = nullptr);
    ~DbInput() override;

    // Fills the fields, the kind and (for 1C rental) the tariff from a stored
    // profile. Entries missing from a short record read as null strings, so
    // a missing kind or tariff counts as 0.
    void setProfile(const ConnInfo &info);

    // Six strings: the four text fields trimmed, the kind, and the tariff for
    // 1C rental only; for any other kind the tariff is a null string.
    ConnInfo getProfile() const;

private slots:
    void hidePopup();
    void onTarifChanged(int index);
    void onUslugaChanged(int index);
    void on_labConnType2_clicked();
    void on_btCancel_clicked();
    void on_btConfirm_clicked();
    void on_edName_textChanged(const QString &text);
    void on_edHost_textChanged(const QString &text);
    void on_edPass_textChanged(const QString &text);
    void on_edLogin_textChanged(const QString &text);
    void on_chStd1_2_clicked();
    void on_chStd2_2_clicked();
    void on_chCom1_2_clicked();
    void on_chCom2_2_clicked();

private:
    void applyShadows();
    void chooseKind(int kind);
    void validate();

    Ui_DbInput *ui;
    // The tariff chooser, made on the first click on its field.
    PopUpWidget *mPopup;
    int mUsluga; // 0 1C rental, 1 server rental
    int mTarif;  // index of the 1C tariff: 0 or 1 (a stored record may hold another)
};
