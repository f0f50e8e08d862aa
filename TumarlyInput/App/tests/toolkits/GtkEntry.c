/* A one-field GTK 3 window for typing tests: writes the entry's text to the file given as
 * its argument at every change. */
#include <gtk/gtk.h>

static void on_changed(GtkEditable* editable, gpointer path) {
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(editable));
  g_file_set_contents((const gchar*)path, text, -1, NULL);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Tumarly GTK test");
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 40);
  GtkWidget* entry = gtk_entry_new();
  if (argc > 2 && g_strcmp0(argv[2], "--password") == 0) {
    gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  }
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(entry, "changed", G_CALLBACK(on_changed), argv[1]);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(entry);
  gtk_main();
  return 0;
}
